#!/usr/bin/env bash
# Fails when clang-tidy warns about a C++ file of the project (the checks in
# .clang-tidy, every warning an error): src, tools, tests and benchmarks as the
# dev build compiles them, fuzz as the clang fuzzing build does. Files that
# moc, uic and rcc generate are not checked, but they are made first: the
# sources include them.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

cmake --preset dev >/dev/null
cmake --build --preset dev --target autogen >/dev/null

# The fuzz targets exist only in a clang build, which needs configuring only.
fuzz=build/tidy-fuzz
cmake -S . -B "$fuzz" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
    -DZEV_BUILD_FUZZERS=ON -DZEV_BUILD_GUI=OFF -DZEV_BUILD_TOOLS=OFF -DBUILD_TESTING=OFF >/dev/null

sources="^$root/(src|tools|tests|benchmarks|fuzz)/"
database=build/tidy
passed=$database/passed
mkdir -p "$passed"
# A file is checked again only when something clang-tidy would see changed:
# its command, any file it includes, .clang-tidy, the header filter or
# clang-tidy itself. The keys of the files checked wait in pending until
# clang-tidy passes them.
python3 - "$root" "$sources" "$database" build/dev "$fuzz" <<'PY'
import hashlib, json, os, re, shlex, subprocess, sys
from concurrent.futures import ThreadPoolExecutor
root, sources, database, dev, fuzz = sys.argv[1:]

def entries(build, folders):
    with open(f"{build}/compile_commands.json") as f:
        return [e for e in json.load(f) if re.match(f"{re.escape(root)}/({folders})/", e["file"])]

def dependencies(entry):
    words, arguments = iter(shlex.split(entry["command"])), []
    for word in words:
        if word == "-o":
            next(words)
        elif word != "-c":
            arguments.append(word)
    made = subprocess.run(arguments + ["-M", "-MF", "-"], cwd=entry["directory"],
                          capture_output=True, text=True, check=True).stdout
    return made.replace("\\\n", " ").split(":", 1)[1].split()

common = subprocess.run(["clang-tidy", "--version"], capture_output=True, text=True).stdout + sources
with open(".clang-tidy") as f:
    common += f.read()

def key(entry):
    digest = hashlib.sha256((common + entry["command"]).encode())
    for path in dependencies(entry):
        with open(os.path.join(entry["directory"], path), "rb") as f:
            digest.update(path.encode() + b"\0" + f.read())
    return digest.hexdigest()

checked = entries(dev, "src|tools|tests|benchmarks") + entries(fuzz, "fuzz")
with ThreadPoolExecutor(os.cpu_count()) as pool:
    keys = list(pool.map(key, checked))
stale = [(e, k) for e, k in zip(checked, keys) if not os.path.exists(f"{database}/passed/{k}")]
with open(f"{database}/compile_commands.json", "w") as f:
    json.dump([e for e, _ in stale], f, indent=1)
with open(f"{database}/pending", "w") as f:
    f.writelines(f"{k}\n" for _, k in stale)
print(f"tidy: {len(stale)} of {len(checked)} files changed since they last passed")
PY

if [ -s "$database/pending" ]; then
    # Keep the findings; drop the per-file command lines and warning counts.
    noise=$'^clang-tidy(-[0-9]+)? |^(\x1b\\[[0-9;]*m)*[0-9]+ warnings? (and [0-9]+ errors? )?generated\\.$'
    if ! run-clang-tidy -quiet -j "$(nproc)" -p "$database" -header-filter "$sources" 2>&1 |
        { grep -v -E "$noise" || true; }; then
        echo "tidy: clang-tidy reports the findings above"
        exit 1
    fi
    (cd "$passed" && xargs touch) <"$database/pending"
fi
echo "tidy: clang-tidy reports nothing"
