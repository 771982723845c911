/*
 * Checks how found devices become text. EscapeDeviceText and FitDeviceText produce terminal cells,
 * JsonText produces JSON strings, and the Csv, Tsv, Table and Json line builders produce one line
 * per format. TDeviceOutput writes a heading and lines to a QIODevice, and TStatusLine keeps a
 * progress line that is redrawn in place. LabOne, WithProblems and Awkward supply a complete
 * device, one with two problems, and a partial record with invalid UTF-8 and embedded zero bytes.
 * Output goes into QBuffer objects so the exact bytes can be compared, and escaped text is read
 * back through Unescape to prove no byte is lost.
 */
#include "devicelines.h"
#include "deviceoutput.h"
#include "devicetext.h"
#include "statusline.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

// Lets TOutputFormat serve as a QTest column type.
Q_DECLARE_METATYPE(TOutputFormat)

class TestCliOutput : public QObject
{
    Q_OBJECT

private slots:
    void escape_data();
    void escape();
    void fit_data();
    void fit();
    void jsonText_data();
    void jsonText();
    void lines_data();
    void lines();
    void jsonLineParses();
    void output_data();
    void output();
    void outputWriteFailure_data();
    void outputWriteFailure();
    void statusLineOffTerminal();
    void statusLineOnTerminal();
};

namespace {

// Every field is filled with well-formed values, including the adapter fields that the JSON rows
// expect as "adapter" and "adapter_prefix_length".
TFoundDevice LabOne()
{
    TFoundDevice Found;
    Found.Number = 1;
    Found.Device.Name = "Lab one";
    Found.Device.MAC = "02:5A:45:00:00:01";
    Found.Device.IP = "10.201.1.2";
    Found.Device.Mask = "255.255.255.0";
    Found.Device.Gateway = "10.201.1.254";
    Found.Device.Model = "KLOD";
    Found.Adapter = u"10.201.1.1"_s;
    Found.AdapterPrefixLength = 24;
    return Found;
}

// Lab one, with two problems: one that keeps it out of reach, one that does not.
TFoundDevice WithProblems()
{
    TFoundDevice Found = LabOne();
    // Each problem holds a kind, a full text used by JSON and a short note used by the table. The
    // quotes in the first text exercise JSON escaping.
    Found.Problems = {
        {TDeviceProblemKind::AddressConflict, u"Device 3 (02:5A:45:00:00:03) also uses 10.201.1.2, \"so\"."_s,
         u"IP also on #3"_s},
        {TDeviceProblemKind::GatewayOutsideSubnet, u"The default gateway lies outside."_s,
         u"gateway outside subnet"_s},
    };
    return Found;
}

// A partial reply's record: only name and model, both awkward.
TFoundDevice Awkward()
{
    TFoundDevice Found;
    Found.Number = 12;
    // The explicit length keeps the zero byte and the bytes after it, which a C-string constructor
    // would drop. The name also carries a quote, a comma and an invalid byte.
    Found.Device.Name = QByteArray("A\"B, c\xff\0tail", 12);
    // Only name and model are set. The other fields stay empty and AdapterPrefixLength stays
    // unset, which the JSON rows show as null.
    Found.Device.Model = QByteArray("VELKAN-720\0x", 12);
    return Found;
}

QByteArray Spaces(int Count)
{
    return QByteArray(Count, ' ');
}

// Reads the table and TSV escapes back, to show that they lose nothing.
QByteArray Unescape(const QString &Text)
{
    // Works on UTF-8 so that a \xNN escape restores one raw byte, while each unescaped character
    // comes back as its own UTF-8 bytes.
    const QByteArray Utf8 = Text.toUtf8();
    QByteArray Bytes;
    for (qsizetype I = 0; I < Utf8.size(); ++I) {
        if (Utf8[I] != '\\') {
            Bytes += Utf8[I];
            continue;
        }
        // After a backslash, 'x' takes the next two hex digits as one byte. t, n and r map to
        // their control characters, and any other character, such as a second backslash, stands
        // for itself.
        const char Kind = Utf8[++I];
        if (Kind == 'x') {
            Bytes += char(Utf8.mid(I + 1, 2).toInt(nullptr, 16));
            I += 2;
        } else {
            Bytes += Kind == 't' ? '\t' : Kind == 'n' ? '\n' : Kind == 'r' ? '\r' : Kind;
        }
    }
    return Bytes;
}

} // namespace

// Rows show which input stays readable and which is written as \x escapes of the original bytes:
// control and format characters, separators and each byte of malformed UTF-8. Tab, CR and LF use
// short escapes and a backslash is doubled, so the output reads back unambiguously.
void TestCliOutput::escape_data()
{
    QTest::addColumn<QByteArray>("Bytes");
    QTest::addColumn<QString>("Escaped");

    QTest::newRow("plain") << QByteArray("Lab one") << u"Lab one"_s;
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("UTF-8") << QByteArray("caf\xc3\xa9") << QStringLiteral("caf\u00e9");
    QTest::newRow("four-byte UTF-8") << QByteArray("\xf0\x9f\x98\x80")
                                     << QString::fromUtf8("\xf0\x9f\x98\x80");
    // Invisible format characters would reorder or hide what the row shows.
    QTest::newRow("byte-order mark, a zero-width no-break space")
        << QByteArray("\xef\xbb\xbfX") << u"\\xef\\xbb\\xbfX"_s;
    QTest::newRow("right-to-left override") << QByteArray("abc\xe2\x80\xae"
                                                          "fdp.exe")
                                            << u"abc\\xe2\\x80\\xaefdp.exe"_s;
    QTest::newRow("bidi isolates") << QByteArray("\xe2\x81\xa6x\xe2\x81\xa7y\xe2\x81\xa8z\xe2\x81\xa9")
                                   << u"\\xe2\\x81\\xa6x\\xe2\\x81\\xa7y\\xe2\\x81\\xa8z\\xe2\\x81\\xa9"_s;
    QTest::newRow("zero-width space, joiner, word joiner")
        << QByteArray("a\xe2\x80\x8b"
                      "b\xe2\x80\x8d"
                      "c\xe2\x81\xa0")
        << u"a\\xe2\\x80\\x8bb\\xe2\\x80\\x8dc\\xe2\\x81\\xa0"_s;
    QTest::newRow("line and paragraph separators") << QByteArray("a\xe2\x80\xa8"
                                                                 "b\xe2\x80\xa9")
                                                   << u"a\\xe2\\x80\\xa8b\\xe2\\x80\\xa9"_s;
    QTest::newRow("soft hyphen") << QByteArray("a\xc2\xad"
                                               "b")
                                 << u"a\\xc2\\xadb"_s;
    QTest::newRow("tag character beyond the BMP")
        << QByteArray("\xf3\xa0\x81\x81") << u"\\xf3\\xa0\\x81\\x81"_s;
    // Visible characters that are close to the escaped ones are kept as they are.
    QTest::newRow("visible neighbours kept")
        << QByteArray("\xe2\x80\x94\xe2\x80\xa6\xe2\x82\xac") << QStringLiteral("\u2014\u2026\u20ac");
    QTest::newRow("tab, CR, LF") << QByteArray("a\tb\rc\nd") << u"a\\tb\\rc\\nd"_s;
    QTest::newRow("backslash") << QByteArray("a\\b") << u"a\\\\b"_s;
    // Because a real backslash is doubled, text that only looks like an escape cannot be mistaken
    // for one.
    QTest::newRow("text that looks like an escape") << QByteArray("\\x41") << u"\\\\x41"_s;
    QTest::newRow("terminal escape sequence")
        << QByteArray("\x1b[2J\x1b[31mred") << u"\\x1b[2J\\x1b[31mred"_s;
    QTest::newRow("zero byte") << QByteArray("a\0b", 3) << u"a\\x00b"_s;
    QTest::newRow("bell and DEL") << QByteArray("\x07\x7f") << u"\\x07\\x7f"_s;
    QTest::newRow("C1 control CSI") << QByteArray("\xc2\x9b"
                                                  "2J")
                                    << u"\\xc2\\x9b2J"_s;
    // Malformed UTF-8 is escaped byte by byte, so a cut-short sequence or a lone lead byte loses
    // nothing, and the ASCII after it stays readable.
    QTest::newRow("invalid byte") << QByteArray("a\xff") << u"a\\xff"_s;
    QTest::newRow("stray continuation byte") << QByteArray("\x80"
                                                           "abc")
                                             << u"\\x80abc"_s;
    QTest::newRow("sequence cut short") << QByteArray("\xe2\x82") << u"\\xe2\\x82"_s;
    QTest::newRow("lead byte before ASCII") << QByteArray("\xc3"
                                                          "A")
                                            << u"\\xc3A"_s;
    QTest::newRow("overlong form") << QByteArray("\xc0\xaf") << u"\\xc0\\xaf"_s;
    QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80") << u"\\xed\\xa0\\x80"_s;
    QTest::newRow("beyond U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << u"\\xf4\\x90\\x80\\x80"_s;
    // Text in a single-byte legacy encoding is not guessed at; its high bytes are escaped like any
    // invalid UTF-8.
    QTest::newRow("Latin-1 name") << QByteArray("Caf\xe9 B\xe4r") << u"Caf\\xe9 B\\xe4r"_s;
}

// Besides the exact match, each output character is checked against the Unicode categories that
// could move the cursor or hide text. The result must also unescape to the input bytes.
void TestCliOutput::escape()
{
    QFETCH(QByteArray, Bytes);
    QFETCH(QString, Escaped);

    const QString Text = EscapeDeviceText(Bytes);
    QCOMPARE(Text, Escaped);
    for (const QChar Char : Text) {
        QVERIFY2(Char.category() != QChar::Other_Control, "a control character reached the terminal");
        QVERIFY2(Char.category() != QChar::Other_Format && Char.category() != QChar::Separator_Line &&
                     Char.category() != QChar::Separator_Paragraph,
                 "a format character reached the terminal");
    }
    QCOMPARE(Unescape(Text), Bytes);
}

// FitDeviceText pads to exactly Width terminal columns, or shortens the text and ends it with an
// ellipsis that takes one column.
void TestCliOutput::fit_data()
{
    QTest::addColumn<QByteArray>("Bytes");
    QTest::addColumn<int>("Width");
    QTest::addColumn<QString>("Fitted");

    QTest::newRow("padded") << QByteArray("abc") << 5 << u"abc  "_s;
    QTest::newRow("exact") << QByteArray("abcde") << 5 << u"abcde"_s;
    // "abcdef" in 5 columns gives four characters plus the ellipsis, 5 in all.
    QTest::newRow("shortened") << QByteArray("abcdef") << 5 << QStringLiteral("abcd\u2026");
    QTest::newRow("empty") << QByteArray() << 3 << u"   "_s;
    QTest::newRow("UTF-8 counts characters, not bytes")
        << QByteArray("caf\xc3\xa9") << 5 << QStringLiteral("caf\u00e9 ");
    QTest::newRow("combining accent takes no column")
        << QByteArray("e\xcc\x81") << 3 << QStringLiteral("e\u0301  ");
    // Two wide characters take 4 columns, so one space pads to 5.
    QTest::newRow("wide characters take two")
        << QByteArray("\xe6\xbc\xa2\xe5\xad\x97") << 5 << QStringLiteral("\u6f22\u5b57 ");
    // Four wide characters need 8 columns. In 6, two fit (4 columns) with the ellipsis (5), a
    // third would overflow, and one space pads to 6.
    QTest::newRow("wide character not cut in half")
        << QByteArray("\xe6\xbc\xa2\xe5\xad\x97\xe6\xbc\xa2\xe5\xad\x97") << 6
        << QStringLiteral("\u6f22\u5b57\u2026 ");
    // The escape takes four columns, and "ab" plus it would leave no room for the ellipsis. It is
    // dropped whole: 2 + 1 + 3 spaces = 6.
    QTest::newRow("escape not cut in half") << QByteArray("ab\x1b"
                                                          "cdef")
                                            << 6 << QStringLiteral("ab\u2026   ");
    // "a\tb" is 4 columns, so one space pads to 5.
    QTest::newRow("escapes count their width") << QByteArray("a\tb") << 5 << u"a\\tb "_s;
    // The escaped override takes 12 columns and 'a' and 'b' bring the text to 14, so two spaces
    // reach 16.
    QTest::newRow("format character counts as its escape") << QByteArray("a\xe2\x80\xae"
                                                                         "b")
                                                           << 16 << u"a\\xe2\\x80\\xaeb  "_s;
}

void TestCliOutput::fit()
{
    QFETCH(QByteArray, Bytes);
    QFETCH(int, Width);
    QFETCH(QString, Fitted);

    QCOMPARE(FitDeviceText(Bytes, Width), Fitted);
}

// Literal is the quoted JSON string. Exact tells whether it keeps the input bytes; in these rows
// it is false just where invalid UTF-8 had to be replaced.
void TestCliOutput::jsonText_data()
{
    QTest::addColumn<QByteArray>("Bytes");
    QTest::addColumn<QByteArray>("Literal");
    QTest::addColumn<bool>("Exact");

    QTest::newRow("empty") << QByteArray() << QByteArray("\"\"") << true;
    QTest::newRow("plain") << QByteArray("Lab one") << QByteArray("\"Lab one\"") << true;
    QTest::newRow("quote and backslash") << QByteArray("a\"b\\c/") << QByteArray("\"a\\\"b\\\\c/\"") << true;
    QTest::newRow("controls") << QByteArray("\b\f\n\r\t\x01\x1f")
                              << QByteArray("\"\\b\\f\\n\\r\\t\\u0001\\u001f\"") << true;
    QTest::newRow("zero byte kept") << QByteArray("a\0b", 3) << QByteArray("\"a\\u0000b\"") << true;
    // DEL and C1 controls are escaped even though JSON would allow them raw.
    QTest::newRow("DEL and C1") << QByteArray("\x7f\xc2\x85\xc2\x9b")
                                << QByteArray("\"\\u007f\\u0085\\u009b\"") << true;
    // Valid UTF-8 is passed through unescaped.
    QTest::newRow("UTF-8 as it is") << QByteArray("caf\xc3\xa9 \xf0\x9f\x98\x80")
                                    << QByteArray("\"caf\xc3\xa9 \xf0\x9f\x98\x80\"") << true;
    QTest::newRow("byte-order mark escaped")
        << QByteArray("\xef\xbb\xbfX") << QByteArray("\"\\ufeffX\"") << true;
    QTest::newRow("format characters and separators")
        << QByteArray("a\xe2\x80\xae"
                      "b\xe2\x80\x8b\xe2\x80\xa8\xe2\x80\xa9")
        << QByteArray("\"a\\u202eb\\u200b\\u2028\\u2029\"") << true;
    QTest::newRow("tag character as a surrogate pair")
        << QByteArray("\xf3\xa0\x81\x81") << QByteArray("\"\\udb40\\udc41\"") << true;
    QTest::newRow("invalid byte") << QByteArray("\xff") << QByteArray("\"\xef\xbf\xbd\"") << false;
    // Each byte of a malformed sequence gets its own replacement character, so the cut-short pair
    // and the overlong pair give four.
    QTest::newRow("one replacement per bad byte") << QByteArray("a\xe2\x82"
                                                                "b\xc0\xaf")
                                                  << QByteArray("\"a\xef\xbf\xbd\xef\xbf\xbd"
                                                                "b\xef\xbf\xbd\xef\xbf\xbd\"")
                                                  << false;
}

void TestCliOutput::jsonText()
{
    QFETCH(QByteArray, Bytes);

    const TJsonText Text = JsonText(Bytes);
    QTEST(Text.Literal, "Literal");
    QTEST(Text.Exact, "Exact");
}

void TestCliOutput::lines_data()
{
    QTest::addColumn<QByteArray>("Line");
    QTest::addColumn<QByteArray>("Expected");

    // The window's export heading, and rows as its table holds them: the
    // displayed model, every cell up to its first zero byte.
    QTest::newRow("CSV heading") << CsvHeaderLine()
                                 << QByteArray(
                                        ",\"Device Name\",\"MAC Address\",\"IP Address\",\"Subnet Mask\","
                                        "\"Default Gateway\",Model\r\n");
    // CSV quotes the name but not the MAC or the addresses, ends the line with CRLF, and writes
    // the displayed model rather than the stored one.
    QTest::newRow("CSV device") << CsvLine(LabOne())
                                << QByteArray("1,\"Lab one\",02:5A:45:00:00:01,10.201.1.2,255.255.255.0,"
                                              "10.201.1.254,ZEV+\r\n");
    // The model is looked up whole, then cut: "VELKAN-720\0x" is no known model.
    QTest::newRow("CSV awkward device")
        << CsvLine(Awkward()) << QByteArray("12,\"A\"\"B, c\xff\",,,,,VELKAN-720\r\n");

    // TSV writes cells unquoted and ends with LF only, escaping like the terminal so that no tab
    // or newline can break a row.
    QTest::newRow("TSV device") << TsvLine(LabOne())
                                << QByteArray("1\tLab one\t02:5A:45:00:00:01\t10.201.1.2\t255.255.255.0\t"
                                              "10.201.1.254\tZEV+\n");
    // In TSV the invalid byte becomes a \x escape, where CSV writes it raw.
    QTest::newRow("TSV awkward device")
        << TsvLine(Awkward()) << QByteArray("12\tA\"B, c\\xff\t\t\t\t\tVELKAN-720\n");
    TFoundDevice Reordering = LabOne();
    Reordering.Device.Name = "Lab \xe2\x80\xae"
                             "eno\xe2\x80\xa8two";
    QTest::newRow("TSV format characters")
        << TsvLine(Reordering)
        << QByteArray("1\tLab \\xe2\\x80\\xaeeno\\xe2\\x80\\xa8two\t02:5A:45:00:00:01\t10.201.1.2\t"
                      "255.255.255.0\t10.201.1.254\tZEV+\n");

    // The widths can be read off the padding: number 3 columns, name 24, MAC 17, IP, mask and
    // gateway 15 each, model 12, with two spaces before each column.
    QTest::newRow("table heading") << TableHeaderLine()
                                   << QByteArray("     Device Name" + Spaces(13) + "  MAC Address" +
                                                 Spaces(6) + "  IP Address" + Spaces(5) + "  Subnet Mask" +
                                                 Spaces(4) + "  Default Gateway  Model" + Spaces(7) +
                                                 "  Note\n");
    // Without problems the row ends right after the model, with no padding and no note.
    QTest::newRow("table device") << TableLine(LabOne())
                                  << QByteArray("  1  Lab one" + Spaces(17) +
                                                "  02:5A:45:00:00:01  10.201.1.2" + Spaces(5) +
                                                "  255.255.255.0" + Spaces(2) + "  10.201.1.254" + Spaces(3) +
                                                "  ZEV+\n");
    // The number is right-aligned. The escaped name counts its escape as four columns (10 + 14 =
    // 24), and empty cells are still padded, so the model keeps its column.
    QTest::newRow("table awkward device")
        << TableLine(Awkward())
        << QByteArray(" 12  A\"B, c\\xff" + Spaces(14) + Spaces(2 + 17) + Spaces(2 + 15) + Spaces(2 + 15) +
                      Spaces(2 + 15) + "  VELKAN-720\n");
    // The note comes last, after the model padded to its column; a longer
    // model is not shortened, it pushes the note on.
    QTest::newRow("table device with notes")
        << TableLine(WithProblems())
        << QByteArray("  1  Lab one" + Spaces(17) + "  02:5A:45:00:00:01  10.201.1.2" + Spaces(5) +
                      "  255.255.255.0" + Spaces(2) + "  10.201.1.254" + Spaces(3) + "  ZEV+" + Spaces(8) +
                      "  IP also on #3; gateway outside subnet\n");
    TFoundDevice LongModel = WithProblems();
    LongModel.Device.Model = "Model-14-chars";
    // mid skips the 99 bytes of the number, name, MAC and address columns, leaving the model
    // column and the note.
    QTest::newRow("table long model with notes")
        << TableLine(LongModel).mid(5 + 24 + 2 + 17 + 2 + 15 + 2 + 15 + 2 + 15)
        << QByteArray("  Model-14-chars  IP also on #3; gateway outside subnet\n");
    TFoundDevice LongName = LabOne();
    LongName.Device.Name = QByteArray(30, 'x');
    // The 30-character name keeps 23 characters plus the ellipsis, filling 24 columns. left takes
    // 33 bytes because the ellipsis is three UTF-8 bytes.
    QTest::newRow("table long name") << TableLine(LongName).left(5 + 23 + 3 + 2)
                                     << QByteArray("  1  " + QByteArray(23, 'x') + "\xe2\x80\xa6  ");

    // The keys come in a fixed order, and the stored model sits next to the displayed one. With no
    // problems, reachable is true and problems is an empty array.
    QTest::newRow("JSON device")
        << JsonLine(LabOne())
        << QByteArray(
               "{\"number\":1,\"name\":\"Lab one\",\"mac\":\"02:5A:45:00:00:01\",\"ip\":\"10.201.1.2\","
               "\"mask\":\"255.255.255.0\",\"gateway\":\"10.201.1.254\","
               "\"model\":\"KLOD\",\"displayed_model\":\"ZEV+\","
               "\"adapter\":\"10.201.1.1\",\"adapter_prefix_length\":24,\"reachable\":true,"
               "\"problems\":[]}\n");
    // Both lines can be cut at the same offset because the two records match in every field before
    // "reachable". Problems give only kind and full text, not the table's short note.
    QTest::newRow("JSON device with problems")
        << JsonLine(WithProblems()).mid(JsonLine(LabOne()).indexOf("\"reachable\""))
        << QByteArray("\"reachable\":false,\"problems\":[{\"kind\":\"address_conflict\",\"text\":\"Device 3 "
                      "(02:5A:45:00:00:03) also uses 10.201.1.2, "
                      "\\\"so\\\".\"},{\"kind\":\"gateway_outside_subnet\","
                      "\"text\":\"The default gateway lies outside.\"}]}\n");
    QTest::newRow("JSON awkward device")
        << JsonLine(Awkward())
        << QByteArray(
               "{\"number\":12,\"name\":\"A\\\"B, "
               "c\xef\xbf\xbd\\u0000tail\",\"name_hex\":\"4122422c2063ff007461696c\","
               "\"mac\":\"\",\"ip\":\"\",\"mask\":\"\",\"gateway\":\"\",\"model\":\"VELKAN-720\\u0000x\","
               "\"displayed_model\":\"VELKAN-720\\u0000x\",\"adapter\":\"\",\"adapter_prefix_length\":null,"
               "\"reachable\":true,\"problems\":[]}\n");
}

void TestCliOutput::lines()
{
    QFETCH(QByteArray, Line);
    QFETCH(QByteArray, Expected);
    QCOMPARE(Line, Expected);
}

// Reads generated lines back with QJsonDocument to show they are valid JSON on one line, that
// name_hex decodes to the raw bytes and that problem texts survive.
void TestCliOutput::jsonLineParses()
{
    TFoundDevice Found = Awkward();
    // The raw newline and escape byte must not split the line. The high byte followed by a space
    // is invalid UTF-8 and forces name_hex.
    Found.Device.Name = QByteArray("Caf\xe9 \"\\\n\x1b\xc3\xa9\0!", 13);
    Found.Adapter = u"10.201.1.1"_s;
    const QByteArray Line = JsonLine(Found);
    QVERIFY(Line.endsWith('\n'));
    QCOMPARE(Line.count('\n'), 1);

    QJsonParseError Error{};
    const QJsonObject Object = QJsonDocument::fromJson(Line, &Error).object();
    QCOMPARE(Error.error, QJsonParseError::NoError);
    QCOMPARE(Object.value(u"name"_s).toString(),
             QStringLiteral("Caf\ufffd \"\\\n\x1b\u00e9") + QChar(0) + u'!');
    QCOMPARE(QByteArray::fromHex(Object.value(u"name_hex"_s).toString().toLatin1()), Found.Device.Name);
    QCOMPARE(Object.value(u"model"_s).toString(), QStringLiteral("VELKAN-720") + QChar(0) + u'x');
    QVERIFY(!Object.contains(u"model_hex"_s));
    QCOMPARE(Object.value(u"adapter"_s).toString(), u"10.201.1.1"_s);

    const QJsonObject Diagnosed = QJsonDocument::fromJson(JsonLine(WithProblems()), &Error).object();
    QCOMPARE(Error.error, QJsonParseError::NoError);
    QCOMPARE(Diagnosed.value(u"adapter_prefix_length"_s).toInt(), 24);
    // toBool(true) makes a missing key fail the check instead of passing as false.
    QCOMPARE(Diagnosed.value(u"reachable"_s).toBool(true), false);
    const QJsonArray Problems = Diagnosed.value(u"problems"_s).toArray();
    QCOMPARE(Problems.size(), 2);
    QCOMPARE(Problems[0].toObject().value(u"kind"_s).toString(), u"address_conflict"_s);
    QCOMPARE(Problems[0].toObject().value(u"text"_s).toString(), WithProblems().Problems[0].Text);
}

// Expected output is built from the line builders themselves, so these rows check only which
// formats write a heading and that lines follow in Add order.
void TestCliOutput::output_data()
{
    QTest::addColumn<TOutputFormat>("Format");
    QTest::addColumn<QByteArray>("Expected");

    const QList<TFoundDevice> Devices{LabOne(), Awkward()};
    QTest::newRow("CSV") << TOutputFormat::Csv << CsvHeaderLine() + CsvLine(LabOne()) + CsvLine(Awkward());
    QTest::newRow("table") << TOutputFormat::Table
                           << TableHeaderLine() + TableLine(LabOne()) + TableLine(Awkward());
    QTest::newRow("TSV has no heading") << TOutputFormat::Tsv << TsvLine(LabOne()) + TsvLine(Awkward());
    QTest::newRow("JSON has no heading") << TOutputFormat::Json << JsonLine(LabOne()) + JsonLine(Awkward());
}

void TestCliOutput::output()
{
    QFETCH(TOutputFormat, Format);

    QBuffer Buffer;
    QVERIFY(Buffer.open(QIODevice::WriteOnly));
    // Begin is called once and then Add once per device, the order these rows expect.
    TDeviceOutput Output(&Buffer, Format);
    QVERIFY(Output.Begin());
    QVERIFY(Output.Add(LabOne()));
    QVERIFY(Output.Add(Awkward()));
    QTEST(Buffer.data(), "Expected");
}

// A read-only QBuffer makes every write fail. Formats with a heading fail already in Begin; the
// others have nothing to write there, succeed, and fail first at Add.
void TestCliOutput::outputWriteFailure_data()
{
    QTest::addColumn<TOutputFormat>("Format");
    QTest::addColumn<bool>("HasHeading");

    QTest::newRow("CSV") << TOutputFormat::Csv << true;
    QTest::newRow("table") << TOutputFormat::Table << true;
    QTest::newRow("TSV") << TOutputFormat::Tsv << false;
    QTest::newRow("JSON") << TOutputFormat::Json << false;
}

void TestCliOutput::outputWriteFailure()
{
    QFETCH(TOutputFormat, Format);
    QFETCH(bool, HasHeading);

    QBuffer ReadOnly;
    QVERIFY(ReadOnly.open(QIODevice::ReadOnly));
    // QIODevice prints this warning for each refused write. Each message registered here must
    // arrive, so a second one is registered only when the heading write is expected too.
    QTest::ignoreMessage(QtWarningMsg, "QIODevice::write (QBuffer): ReadOnly device");
    if (HasHeading)
        QTest::ignoreMessage(QtWarningMsg, "QIODevice::write (QBuffer): ReadOnly device");
    TDeviceOutput Output(&ReadOnly, Format);
    QCOMPARE(Output.Begin(), !HasHeading);
    QVERIFY(!Output.Add(LabOne()));
    // After a failed write, errorString must explain it.
    QVERIFY(!Output.errorString().isEmpty());
}

// With the terminal flag false, Show, Hide and Restore write nothing, Message writes its text and
// a newline, and Clear adds nothing.
void TestCliOutput::statusLineOffTerminal()
{
    QBuffer Errors;
    QVERIFY(Errors.open(QIODevice::WriteOnly));
    TStatusLine Status(&Errors, false);

    Status.Show(u"Scanning 10.0.0.5"_s);
    Status.Hide();
    Status.Restore();
    QCOMPARE(Errors.data(), QByteArray());
    Status.Message(u"zev-search-cli: 10.0.0.5: cannot open UDP port 5010: busy"_s);
    Status.Clear();
    QCOMPARE(Errors.data(), QByteArray("zev-search-cli: 10.0.0.5: cannot open UDP port 5010: busy\n"));
}

// With the terminal flag true, the status line is redrawn in place. Before new text it sends a
// carriage return and the ANSI erase-to-end-of-line sequence.
void TestCliOutput::statusLineOnTerminal()
{
    QBuffer Errors;
    QVERIFY(Errors.open(QIODevice::WriteOnly));
    TStatusLine Status(&Errors, true);
    // Returns what was written since the last call and empties the buffer. seek(0) moves the write
    // position back to the start so later writes do not land past the cleared data.
    const auto Take = [&Errors] {
        QByteArray Bytes = Errors.data();
        Errors.buffer().clear();
        Errors.seek(0);
        return Bytes;
    };

    Status.Show(u"Scanning 10.0.0.5"_s);
    // The first Show has nothing to erase, so no prefix comes before it.
    QCOMPARE(Take(), QByteArray("Scanning 10.0.0.5"));
    Status.Show(u"Scanning 10.0.0.6"_s);
    QCOMPARE(Take(), QByteArray("\r\x1b[KScanning 10.0.0.6"));
    Status.Message(u"message"_s);
    // A message erases the status, prints on its own line and then redraws the status below it.
    QCOMPARE(Take(), QByteArray("\r\x1b[Kmessage\nScanning 10.0.0.6"));
    Status.Hide();
    Status.Hide();
    // Hiding twice erases only once.
    QCOMPARE(Take(), QByteArray("\r\x1b[K"));
    Status.Restore();
    Status.Restore();
    // Restoring twice redraws only once.
    QCOMPARE(Take(), QByteArray("Scanning 10.0.0.6"));
    Status.Clear();
    Status.Restore();
    // After Clear there is no status text, so Restore draws nothing and only Clear's erase is
    // written.
    QCOMPARE(Take(), QByteArray("\r\x1b[K"));
    Status.Message(u"3 devices found."_s);
    // With no status shown, a message goes out without an erase prefix.
    QCOMPARE(Take(), QByteArray("3 devices found.\n"));
}

QTEST_GUILESS_MAIN(TestCliOutput)
#include "tst_clioutput.moc"
