#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

// Device texts are whatever bytes a device sent. These turn them into text
// that is safe to print: a name cannot move the cursor, clear the screen,
// split a line or reorder what the rest of the line shows, and nothing is
// lost that a reader might need.

// For the table and the tab-separated lines: valid UTF-8 stays as it is;
// tab, CR, LF and backslash become \t, \r, \n and \\; other control
// characters, invisible format characters (bidi controls, zero-width
// characters, U+2028 and U+2029) and bytes that are not UTF-8 become \xHH,
// one per byte. The result never holds such a character and can be turned
// back into the bytes exactly.
[[nodiscard]] QString EscapeDeviceText(const QByteArray &Bytes);

// The escaped text padded with spaces or shortened with "…" to exactly Width
// terminal columns (wide East Asian characters take two).
[[nodiscard]] QString FitDeviceText(const QByteArray &Bytes, int Width);

// Terminal columns that the escaped text takes.
[[nodiscard]] int DeviceTextWidth(const QByteArray &Bytes);

struct TJsonText
{
    // A JSON string literal, quotes included, in UTF-8.
    QByteArray Literal;
    // False when some bytes were not UTF-8 and were replaced by U+FFFD.
    bool Exact = true;
};

// A JSON string of the text in full, zero bytes included (as \u0000).
// Control characters, C1 controls among them, and the invisible format
// characters above are escaped so that printing the line cannot drive a
// terminal or reorder what it shows.
[[nodiscard]] TJsonText JsonText(const QByteArray &Bytes);

// Value in compact JSON, escaped as JsonText escapes.
[[nodiscard]] QByteArray JsonValue(const QJsonValue &Value);

// Compact JSON with the control and invisible format characters that
// QJsonDocument writes as they are escaped as \uXXXX.
[[nodiscard]] QByteArray TerminalSafeJson(const QByteArray &Json);
