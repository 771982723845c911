// Compiles the Windows resource script with mingw-w64's windres and checks
// what the executable would carry: the icon group, the manifest and the
// version block, read back from the compiled resource file. With
// ZEV_RESOURCES_FROM=programs the same checks read the built zev-search.exe
// in ZEV_WINDOWS_PROGRAMS instead.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>
#include <QtEndian>

#include <optional>
#include <variant>

using namespace Qt::StringLiterals;

namespace {

// Numeric resource types checked against each entry's Type. OfType and Find wrap them in
// TResourceId, so an entry whose type is stored as text never matches them.
constexpr int RtIcon = 3;
constexpr int RtVersion = 16;
constexpr int RtGroupIcon = 14;
constexpr int RtManifest = 24;

// A resource type or name: a number or a text.
using TResourceId = std::variant<int, QString>;

// One entry of the compiled .res file. Type and Name are each either an ordinal or a UTF-16 name,
// and Data holds the entry's raw bytes copied out of the file.
struct TResource
{
    TResourceId Type;
    TResourceId Name;
    QByteArray Data;
};

// Reads a little-endian 16-bit value at byte offset At; callers keep At + 2 within Data.
quint16 Word(const QByteArray &Data, qsizetype At)
{
    return qFromLittleEndian<quint16>(Data.constData() + At);
}

// Reads a little-endian 32-bit value at byte offset At; callers keep At + 4 within Data.
quint32 DWord(const QByteArray &Data, qsizetype At)
{
    return qFromLittleEndian<quint32>(Data.constData() + At);
}

// Rounds up to the next multiple of four, the step both .res entries and version nodes start on:
// 13 becomes 16, and 16 stays 16.
qsizetype Align4(qsizetype At)
{
    return (At + 3) & ~qsizetype(3);
}

// A NUL-terminated UTF-16 text; At moves past the NUL.
QString Utf16(const QByteArray &Data, qsizetype &At)
{
    QString Text;
    // Stops at the NUL or when fewer than two bytes remain, so a text without a terminator ends at
    // the end of the data.
    while (At + 1 < Data.size()) {
        const quint16 Unit = Word(Data, At);
        At += 2;
        if (Unit == 0)
            break;
        Text += QChar(Unit);
    }
    return Text;
}

TResourceId Id(const QByteArray &Data, qsizetype &At)
{
    // An ordinal is the marker 0xFFFF followed by the number, four bytes in all; anything else is
    // read as a NUL-terminated name. For example, the bytes FF FF 18 00 give 24, which is
    // RtManifest.
    if (Word(Data, At) == 0xFFFF) {
        const int Number = Word(Data, At + 2);
        At += 4;
        return Number;
    }
    return Utf16(Data, At);
}

// The entries of a .res file; its first, empty entry is left out.
QList<TResource> ReadResourceFile(const QByteArray &File)
{
    QList<TResource> Resources;
    qsizetype At = 0;
    // Each entry starts with its data size and its header size. The loop needs those eight bytes,
    // then reads Type and Name from byte 8 and takes the data from HeaderSize bytes after the
    // entry's start.
    while (At + 8 <= File.size()) {
        const quint32 DataSize = DWord(File, At);
        const quint32 HeaderSize = DWord(File, At + 4);
        qsizetype Field = At + 8;
        TResource Resource;
        Resource.Type = Id(File, Field);
        Resource.Name = Id(File, Field);
        // mid clips at the end of the file, so a truncated entry yields fewer bytes than DataSize.
        Resource.Data = File.mid(At + HeaderSize, DataSize);
        // Any entry without data is dropped, not just the empty one at the start.
        if (DataSize > 0)
            Resources.append(Resource);
        // The next entry starts on the next four-byte boundary after this one's data: header 32
        // and data 5 at offset 0 lead to 40.
        At = Align4(At + HeaderSize + DataSize);
    }
    return Resources;
}

// One node of a version block: key, value and children.
struct TVersionNode
{
    QString Key;
    // 1 when the value is text counted in 16-bit characters; any other type counts the value in
    // bytes.
    quint16 Type = 0;
    // Raw value bytes, including any NUL of a text value.
    QByteArray Value;
    QList<TVersionNode> Children;

    // Decodes Value as UTF-16 up to the first NUL or the end; an odd last byte is ignored.
    [[nodiscard]] QString Text() const
    {
        QString Result;
        for (qsizetype At = 0; At + 1 < Value.size(); At += 2) {
            const quint16 Unit = Word(Value, At);
            if (Unit == 0)
                break;
            Result += QChar(Unit);
        }
        return Result;
    }

    // The first child with that key, or nullptr when there is none.
    [[nodiscard]] const TVersionNode *Child(const QString &Name) const
    {
        for (const TVersionNode &Node : Children) {
            if (Node.Key == Name)
                return &Node;
        }
        return nullptr;
    }
};

// Parses the node at Start. Three words give its total length, its value length and its type; the
// key follows, then the value and the children, each starting on a four-byte boundary. For
// VS_VERSION_INFO the key's 16 units fill bytes 6 to 37, so the value starts at 40 and, at 52
// bytes, leaves the children starting at 92.
TVersionNode ReadVersionNode(const QByteArray &Data, qsizetype Start)
{
    TVersionNode Node;
    // End is where this node stops, so children are read only inside its own length.
    const qsizetype End = Start + Word(Data, Start);
    const quint16 ValueLength = Word(Data, Start + 2);
    Node.Type = Word(Data, Start + 4);
    qsizetype At = Start + 6;
    Node.Key = Utf16(Data, At);
    At = Align4(At);
    // Text values count 16-bit characters, binary values bytes.
    const qsizetype ValueBytes = Node.Type == 1 ? ValueLength * 2 : ValueLength;
    Node.Value = Data.mid(At, ValueBytes);
    At = Align4(At + ValueBytes);
    while (At < End) {
        Node.Children.append(ReadVersionNode(Data, At));
        // A child's first word is its own length, which steps over the whole child, padding
        // included.
        At = Align4(At + Word(Data, At));
    }
    return Node;
}

} // namespace

// Resources is filled once in initTestCase, and each test slot below only inspects it, so they all
// rely on initTestCase having passed.
class TestWindowsResources : public QObject
{
    Q_OBJECT

    QTemporaryDir Work;
    QList<TResource> Resources;

    // All entries of one numeric type, in file order.
    QList<TResource> OfType(int Type) const
    {
        QList<TResource> Found;
        for (const TResource &Resource : Resources) {
            if (Resource.Type == TResourceId(Type))
                Found.append(Resource);
        }
        return Found;
    }

    // The first entry with this numeric type and name. An int name matches only an ordinal, and a
    // QString matches only a text name, because variants holding different alternatives never
    // compare equal.
    std::optional<TResource> Find(int Type, const TResourceId &Name) const
    {
        for (const TResource &Resource : Resources) {
            if (Resource.Type == TResourceId(Type) && Resource.Name == Name)
                return Resource;
        }
        return std::nullopt;
    }

    // The version block is looked up as ordinal name 1. If it is missing, an empty node makes the
    // tests fail on their comparisons rather than on a null pointer.
    TVersionNode Version() const
    {
        const std::optional<TResource> Block = Find(RtVersion, 1);
        return Block ? ReadVersionNode(Block->Data, 0) : TVersionNode();
    }

    // Runs windres with the configured preprocessor placed before Arguments. A failed start, a
    // crash, a nonzero exit or more than 60 seconds all log the error and stderr and return false.
    bool Windres(const QStringList &Arguments)
    {
        QProcess Tool;
        Tool.start(QStringLiteral(ZEV_WINDRES),
                   QStringList{u"--preprocessor="_s + QStringLiteral(ZEV_RC_PREPROCESSOR)} + Arguments);
        if (!Tool.waitForFinished(60000) || Tool.exitStatus() != QProcess::NormalExit ||
            Tool.exitCode() != 0) {
            qWarning().noquote() << Tool.errorString() << Tool.readAllStandardError();
            return false;
        }
        return true;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(QStringLiteral(ZEV_WINDRES)),
                 "x86_64-w64-mingw32-windres is missing: install binutils-mingw-w64-x86-64");
        QVERIFY(Work.isValid());
        const QString Compiled = Work.filePath(u"zev-search.res"_s);
        // Only the value programs reads the built executable; any other value, or none, compiles
        // the script.
        if (qEnvironmentVariable("ZEV_RESOURCES_FROM") == u"programs") {
            // What the built program carries, read back from its resource section.
            const QString Programs = qEnvironmentVariable("ZEV_WINDOWS_PROGRAMS");
            QVERIFY2(!Programs.isEmpty(), "ZEV_WINDOWS_PROGRAMS names no folder (scripts/windows/test.sh)");
            // windres converts the executable's resources to .res form, so both branches leave the
            // same kind of file at Compiled.
            QVERIFY(
                Windres({u"-i"_s, Programs + u"/zev-search.exe"_s, u"-O"_s, u"res"_s, u"-o"_s, Compiled}));
        } else {
            const QString Script = QStringLiteral(ZEV_RESOURCE_SCRIPT);
            // -I adds ZEV_RESOURCE_DIR to the search path for files the script names.
            QVERIFY(Windres({u"-I"_s, QStringLiteral(ZEV_RESOURCE_DIR), u"-i"_s, Script, u"-O"_s, u"res"_s,
                             u"-o"_s, Compiled}));
            // The same script also becomes the object file a Windows build links.
            QVERIFY(Windres({u"-I"_s, QStringLiteral(ZEV_RESOURCE_DIR), u"-i"_s, Script, u"-O"_s, u"coff"_s,
                             u"-o"_s, Work.filePath(u"zev-search.o"_s)}));
        }

        QFile File(Compiled);
        QVERIFY(File.open(QIODevice::ReadOnly));
        // Only the .res output is read back; the coff object is checked only for being produced.
        Resources = ReadResourceFile(File.readAll());
        // An empty list means no entry carried data, which would leave every later test with
        // nothing to check.
        QVERIFY(!Resources.isEmpty());
    }

    // MAINICON, the only icon group: 64, 48, 32 and 16 pixels in that order,
    // 32 bits with alpha, dark letters on a transparent ground.
    void iconGroup()
    {
        const QList<TResource> Groups = OfType(RtGroupIcon);
        QCOMPARE(Groups.size(), 1);
        QCOMPARE(Groups.first().Name, TResourceId(u"MAINICON"_s));

        const QByteArray &Group = Groups.first().Data;
        // The group opens with three words: zero, 1 for icons, and the entry count, here 4.
        QCOMPARE(Word(Group, 0), quint16(0));
        QCOMPARE(Word(Group, 2), quint16(1));
        QCOMPARE(Word(Group, 4), quint16(4));
        const QList<int> Sizes{64, 48, 32, 16};
        for (int Entry = 0; Entry < 4; ++Entry) {
            // Entries follow the six-byte header at 14 bytes each, so entry 2 starts at 34. Width
            // and height are single bytes, planes and bit count are words at +4 and +6, and the
            // icon's resource id is a word at +12.
            const qsizetype At = 6 + Entry * 14;
            const int Size = Sizes.at(Entry);
            QCOMPARE(int(quint8(Group.at(At))), Size);
            QCOMPARE(int(quint8(Group.at(At + 1))), Size);
            QCOMPARE(Word(Group, At + 4), quint16(1));
            QCOMPARE(Word(Group, At + 6), quint16(32));
            const int IconId = Word(Group, At + 12);
            // Ids must run from 1 to 4 in the group's order, which ties each size to one RtIcon
            // entry.
            QCOMPARE(IconId, Entry + 1);

            const std::optional<TResource> Icon = Find(RtIcon, IconId);
            QVERIFY(Icon);
            const QByteArray &Bitmap = Icon->Data;
            // Each icon is a bitmap with a 40-byte info header. Its height is twice its width
            // because it counts the colour rows and the mask rows together: 64 wide gives 128
            // high.
            QCOMPARE(DWord(Bitmap, 0), quint32(40));
            QCOMPARE(int(DWord(Bitmap, 4)), Size);
            QCOMPARE(int(DWord(Bitmap, 8)), Size * 2);
            QCOMPARE(Word(Bitmap, 14), quint16(32));

            int Transparent = 0;
            int OpaqueDark = 0;
            int OpaqueLight = 0;
            // Pixels follow the 40-byte header at four bytes each, in blue, green, red, alpha
            // order. Only the first Size * Size pixels, the colour part, are examined.
            for (int Pixel = 0; Pixel < Size * Size; ++Pixel) {
                const char *Bgra = Bitmap.constData() + 40 + qsizetype(Pixel) * 4;
                const int Alpha = quint8(Bgra[3]);
                const int Brightness = quint8(Bgra[0]) + quint8(Bgra[1]) + quint8(Bgra[2]);
                if (Alpha == 0)
                    ++Transparent;
                else if (Alpha == 255)
                    (Brightness < 3 * 96 ? OpaqueDark : OpaqueLight)++;
            }
            // More than half of the pixels must be transparent, over 2048 of the 4096 at size 64,
            // with at least one dark opaque pixel and no light one.
            QVERIFY2(Transparent > Size * Size / 2, qPrintable(QString::number(Size)));
            QVERIFY2(OpaqueDark > 0 && OpaqueLight == 0, qPrintable(QString::number(Size)));
        }
        // Exactly four icons in all, so no icon exists outside the group.
        QCOMPARE(OfType(RtIcon).size(), 4);
    }

    void manifest()
    {
        // The manifest is the ordinal-1 entry of type RtManifest, and it must be the only one.
        const std::optional<TResource> Manifest = Find(RtManifest, 1);
        QVERIFY(Manifest);
        QCOMPARE(OfType(RtManifest).size(), 1);
        QVERIFY(Manifest->Data.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\""));

        const QString Asm1 = u"urn:schemas-microsoft-com:asm.v1"_s;
        const QString Asm3 = u"urn:schemas-microsoft-com:asm.v3"_s;
        const QString Dpi2005 = u"http://schemas.microsoft.com/SMI/2005/WindowsSettings"_s;
        const QString Dpi2016 = u"http://schemas.microsoft.com/SMI/2016/WindowsSettings"_s;
        // Path is the stack of open element names, root first, and it decides where each element
        // sits.
        QStringList Path;
        QStringList SupportedOS;
        QList<QXmlStreamNamespaceDeclarations> WindowsSettings;
        // Each child of a windowsSettings element is recorded as the number of windowsSettings
        // elements seen so far, a colon and its name.
        QStringList WindowsSettingsChildren;
        QString DpiAware;
        bool SawAssembly = false, SawIdentity = false, SawCommonControls = false, SawExecutionLevel = false;
        QString Description;

        QXmlStreamReader Xml(Manifest->Data);
        while (!Xml.atEnd()) {
            Xml.readNext();
            // Each end element closes the innermost open name.
            if (Xml.isEndElement()) {
                Path.removeLast();
                continue;
            }
            if (!Xml.isStartElement())
                continue;
            const QString Name = Xml.name().toString();
            // Taken before Name is pushed, so it is the enclosing element; for the root, value
            // falls back to an empty string.
            const QString Parent = Path.value(Path.size() - 1);
            const QXmlStreamAttributes Attributes = Xml.attributes();
            const auto Attribute = [&](const char *Key) {
                return Attributes.value(QLatin1String(Key)).toString();
            };
            Path << Name;

            if (Name == u"assembly") {
                SawAssembly = true;
                QCOMPARE(Xml.namespaceUri().toString(), Asm1);
                QCOMPARE(Attribute("manifestVersion"), u"1.0"_s);
            } else if (Name == u"assemblyIdentity" && Parent == u"assembly") {
                SawIdentity = true;
                QCOMPARE(Attribute("type"), u"win32"_s);
                QCOMPARE(Attribute("version"), u"1.0.0.0"_s);
                QCOMPARE(Attribute("processorArchitecture"), u"*"_s);
                QCOMPARE(Attribute("name"), u"VarnholtInstruments.ZEV.Search"_s);
            } else if (Name == u"description") {
                Description = Xml.readElementText();
                // readElementText consumes the end element, so the loop never sees it. The name is
                // popped here, or the path would stay one level too deep.
                Path.removeLast();
            } else if (Name == u"assemblyIdentity" && Parent == u"dependentAssembly") {
                SawCommonControls = true;
                // Only the last four names are compared.
                QCOMPARE(Path.mid(Path.size() - 4),
                         (QStringList{u"assembly"_s, u"dependency"_s, u"dependentAssembly"_s,
                                      u"assemblyIdentity"_s}));
                QCOMPARE(Attribute("type"), u"win32"_s);
                QCOMPARE(Attribute("name"), u"Microsoft.Windows.Common-Controls"_s);
                QCOMPARE(Attribute("version"), u"6.0.0.0"_s);
                QCOMPARE(Attribute("processorArchitecture"), u"*"_s);
                QCOMPARE(Attribute("publicKeyToken"), u"6595b64144ccf1df"_s);
                QCOMPARE(Attribute("language"), u"*"_s);
            } else if (Name == u"requestedExecutionLevel") {
                SawExecutionLevel = true;
                // The whole path is required, so an execution level placed anywhere else fails.
                QCOMPARE(Path, (QStringList{u"assembly"_s, u"trustInfo"_s, u"security"_s,
                                            u"requestedPrivileges"_s, u"requestedExecutionLevel"_s}));
                QCOMPARE(Xml.namespaceUri().toString(), Asm3);
                QCOMPARE(Attribute("level"), u"asInvoker"_s);
                QCOMPARE(Attribute("uiAccess"), u"false"_s);
            } else if (Name == u"supportedOS") {
                // Only the first three names are checked.
                QCOMPARE(Path.mid(0, 3), (QStringList{u"assembly"_s, u"compatibility"_s, u"application"_s}));
                SupportedOS << Attribute("Id");
            } else if (Name == u"windowsSettings") {
                QCOMPARE(Path, (QStringList{u"assembly"_s, u"application"_s, u"windowsSettings"_s}));
                QCOMPARE(Xml.namespaceUri().toString(), Asm3);
                // Both windowsSettings elements must sit at this same path; their declarations are
                // compared after the loop.
                WindowsSettings << Xml.namespaceDeclarations();
            } else if (Parent == u"windowsSettings") {
                // For example, a dpiAware inside the first windowsSettings is recorded as
                // 1:dpiAware.
                WindowsSettingsChildren << QString::number(WindowsSettings.size()) + u':' + Name;
                if (Name == u"dpiAware") {
                    QCOMPARE(Xml.namespaceUri().toString(), Dpi2005);
                    DpiAware = Xml.readElementText();
                    // Popped for the same reason as after description.
                    Path.removeLast();
                }
            }
        }
        // A parse error ends the loop early, so this check comes before anything drawn from what
        // was collected.
        QVERIFY2(!Xml.hasError(), qPrintable(Xml.errorString()));
        QVERIFY(SawAssembly && SawIdentity && SawCommonControls && SawExecutionLevel);
        QCOMPARE(Description, u"Non-Java ZEV Search tool"_s);
        QCOMPARE(SupportedOS, (QStringList{
                                  u"{e2011457-1546-43c5-a5fe-008deee3d3f0}"_s, // Vista
                                  u"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"_s, // 7
                                  u"{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}"_s, // 8
                                  u"{1f676c76-80e1-4239-95bb-83d0f6d0da78}"_s, // 8.1
                                  u"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"_s, // 10
                              }));
        // dpiAware of the 2005 settings, then an empty element for the 2016 ones.
        QCOMPARE(WindowsSettings.size(), 2);
        // Each windowsSettings declares exactly one namespace.
        QCOMPARE(WindowsSettings.at(0).size(), 1);
        QCOMPARE(WindowsSettings.at(0).first().namespaceUri().toString(), Dpi2005);
        QCOMPARE(WindowsSettings.at(1).size(), 1);
        QCOMPARE(WindowsSettings.at(1).first().namespaceUri().toString(), Dpi2016);
        // One child in total, and it sits inside the first element.
        QCOMPARE(WindowsSettingsChildren, QStringList{u"1:dpiAware"_s});
        QCOMPARE(DpiAware, u"True"_s);
    }

    void versionFixedPart()
    {
        QCOMPARE(OfType(RtVersion).size(), 1);
        const TVersionNode Root = Version();
        QCOMPARE(Root.Key, u"VS_VERSION_INFO"_s);
        const QByteArray &Fixed = Root.Value;
        // The fixed part is thirteen 32-bit values, 52 bytes, and it begins with the 0xFEEF04BD
        // signature.
        QCOMPARE(Fixed.size(), 52);
        QCOMPARE(DWord(Fixed, 0), quint32(0xFEEF04BD));
        // File version 1.2.0.26, product version 1.0.0.0.
        QCOMPARE(DWord(Fixed, 8), quint32((1 << 16) | 2));
        // Each version packs two 16-bit parts into one value, high word first: 1.2 becomes 65538
        // at offset 8, and 0.26 becomes 26 at offset 12.
        QCOMPARE(DWord(Fixed, 12), quint32((0 << 16) | 26));
        QCOMPARE(DWord(Fixed, 16), quint32((1 << 16) | 0));
        QCOMPARE(DWord(Fixed, 20), quint32(0));
        // Offsets 24 to 48 are each pinned to an exact constant.
        QCOMPARE(DWord(Fixed, 24), quint32(0x3F));
        QCOMPARE(DWord(Fixed, 28), quint32(0));
        QCOMPARE(DWord(Fixed, 32), quint32(0x40004));
        QCOMPARE(DWord(Fixed, 36), quint32(1));
        QCOMPARE(DWord(Fixed, 40), quint32(0));
        QCOMPARE(DWord(Fixed, 44), quint32(0));
        QCOMPARE(DWord(Fixed, 48), quint32(0));
    }

    void versionStrings()
    {
        const TVersionNode Root = Version();
        const TVersionNode *StringInfo = Root.Child(u"StringFileInfo"_s);
        QVERIFY(StringInfo);
        // Exactly one string table. Its key is the same pair of numbers that the translation test
        // reads as two words.
        QCOMPARE(StringInfo->Children.size(), 1);
        const TVersionNode &Table = StringInfo->Children.first();
        QCOMPARE(Table.Key, u"080904E2"_s);

        // Compared as one list, so order, count and every value matter, and entries expected empty
        // must still be present.
        const QList<std::pair<QString, QString>> Expected{
            {u"Comments"_s, u"ZEV Search"_s},
            {u"CompanyName"_s, u"Varnholt Instruments"_s},
            {u"LegalCopyright"_s, u"Varnholt Instruments"_s},
            {u"ProductName"_s, u"ZEV Search"_s},
            {u"ProductVersion"_s, u"1.0"_s},
            {u"FileDescription"_s, QString()},
            {u"FileVersion"_s, u"1.2.0.26"_s},
            {u"InternalName"_s, QString()},
            {u"LegalTrademarks"_s, QString()},
            {u"OriginalFilename"_s, QString()},
        };
        QList<std::pair<QString, QString>> Actual;
        for (const TVersionNode &Entry : Table.Children)
            Actual.append({Entry.Key, Entry.Text()});
        QCOMPARE(Actual, Expected);
        // The file version is the project's version.
        QCOMPARE(Table.Child(u"FileVersion"_s)->Text(), QStringLiteral(ZEV_PROJECT_VERSION));
    }

    void translation()
    {
        const TVersionNode Root = Version();
        // Exactly two children, one of them VarFileInfo.
        QCOMPARE(Root.Children.size(), 2);
        const TVersionNode *VarInfo = Root.Child(u"VarFileInfo"_s);
        QVERIFY(VarInfo);
        QCOMPARE(VarInfo->Children.size(), 1);
        const TVersionNode &Translation = VarInfo->Children.first();
        QCOMPARE(Translation.Key, u"Translation"_s);
        // Two words, 0x0809 and 0x04E2, which together spell the string table key 080904E2.
        QCOMPARE(Translation.Value.size(), 4);
        QCOMPARE(Word(Translation.Value, 0), quint16(0x0809));
        QCOMPARE(Word(Translation.Value, 2), quint16(0x04E2));
    }
};

QTEST_GUILESS_MAIN(TestWindowsResources)
#include "tst_windowsresources.moc"
