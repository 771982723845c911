#include "devicetext.h"

#include <QChar>
#include <QJsonArray>
#include <QJsonDocument>
#include <QList>
#include <QStringDecoder>

namespace {

// The bytes as UTF-16, bytes that are not UTF-8 (stray continuation,
// overlong form, surrogate, beyond U+10FFFF, cut short) each as one U+FFFD.
// A leading byte-order mark is kept: it is part of what the device sent.
QString DecodeUtf8(const QByteArray &Bytes, bool &Exact)
{
    QStringDecoder Decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString Text = Decoder(Bytes);
    Exact = !Decoder.hasError();
    return Text;
}

// The code point at I, a surrogate pair taken whole; moves I past it.
char32_t NextCodePoint(QStringView Text, qsizetype &I)
{
    const QChar First = Text[I++];
    if (First.isHighSurrogate() && I < Text.size() && Text[I].isLowSurrogate())
        return QChar::surrogateToUcs4(First, Text[I++]);
    return First.unicode();
}

int Utf8Length(char32_t CodePoint)
{
    return CodePoint < 0x80 ? 1 : CodePoint < 0x800 ? 2 : CodePoint < 0x10000 ? 3 : 4;
}

// One character of a device text: a code point and the bytes it came from,
// or a single byte that is not UTF-8 (Valid false).
struct TCharacter
{
    qsizetype Pos;
    int Length;
    char32_t CodePoint;
    bool Valid;
};

QList<TCharacter> Characters(const QByteArray &Bytes)
{
    bool Exact = true;
    const QString Text = DecodeUtf8(Bytes, Exact);
    QList<TCharacter> Result;
    qsizetype Pos = 0;
    for (qsizetype I = 0; I < Text.size();) {
        const char32_t CodePoint = NextCodePoint(Text, I);
        // The decoder puts one U+FFFD in place of each byte it cannot read;
        // only a U+FFFD that the device sent itself is three bytes long.
        if (!Exact && CodePoint == QChar::ReplacementCharacter &&
            !QByteArrayView(Bytes).sliced(Pos).startsWith("\xEF\xBF\xBD")) {
            Result.append({Pos, 1, CodePoint, false});
            Pos += 1;
            continue;
        }
        Result.append({Pos, Utf8Length(CodePoint), CodePoint, true});
        Pos += Utf8Length(CodePoint);
    }
    return Result;
}

bool IsControl(char32_t CodePoint)
{
    return CodePoint < 0x20 || (CodePoint >= 0x7F && CodePoint <= 0x9F);
}

// Invisible characters that change how the text around them shows: bidi
// overrides and isolates, zero-width characters, and line and paragraph
// separators, which some terminals break lines at.
bool IsInvisibleFormat(char32_t CodePoint)
{
    switch (QChar::category(CodePoint)) {
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

bool IsWide(char32_t C)
{
    return (C >= 0x1100 && C <= 0x115F) || (C >= 0x2E80 && C <= 0x303E) || (C >= 0x3041 && C <= 0x33FF) ||
           (C >= 0x3400 && C <= 0x4DBF) || (C >= 0x4E00 && C <= 0x9FFF) || (C >= 0xA000 && C <= 0xA4CF) ||
           (C >= 0xAC00 && C <= 0xD7A3) || (C >= 0xF900 && C <= 0xFAFF) || (C >= 0xFE30 && C <= 0xFE4F) ||
           (C >= 0xFF00 && C <= 0xFF60) || (C >= 0xFFE0 && C <= 0xFFE6) || (C >= 0x1F300 && C <= 0x1F64F) ||
           (C >= 0x1F900 && C <= 0x1F9FF) || (C >= 0x20000 && C <= 0x3FFFD);
}

int CodePointWidth(char32_t CodePoint)
{
    switch (QChar::category(CodePoint)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_Enclosing:
        return 0;
    default:
        return IsWide(CodePoint) ? 2 : 1;
    }
}

QString HexEscapes(const QByteArray &Bytes, qsizetype Pos, int Length)
{
    QString Text;
    for (int I = 0; I < Length; ++I)
        Text +=
            QStringLiteral("\\x%1").arg(static_cast<unsigned char>(Bytes[Pos + I]), 2, 16, QLatin1Char('0'));
    return Text;
}

// One character as the terminal shows it: a plain character or an escape.
struct TPiece
{
    QString Text;
    int Width;
};

QList<TPiece> Pieces(const QByteArray &Bytes)
{
    QList<TPiece> Result;
    for (const auto &[Pos, Length, CodePoint, Valid] : Characters(Bytes)) {
        if (!Valid) {
            Result.append({HexEscapes(Bytes, Pos, 1), 4});
            continue;
        }
        QString Text;
        if (CodePoint == u'\\')
            Text = QStringLiteral("\\\\");
        else if (CodePoint == u'\t')
            Text = QStringLiteral("\\t");
        else if (CodePoint == u'\n')
            Text = QStringLiteral("\\n");
        else if (CodePoint == u'\r')
            Text = QStringLiteral("\\r");
        else if (IsControl(CodePoint) || IsInvisibleFormat(CodePoint))
            Text = HexEscapes(Bytes, Pos, Length);
        else
            // Not QString::fromUcs4, which drops a leading byte-order mark.
            Text = QStringView(QChar::fromUcs4(CodePoint)).toString();
        const int Width =
            Text.size() > 1 && Text.front() == u'\\' ? int(Text.size()) : CodePointWidth(CodePoint);
        Result.append({Text, Width});
    }
    return Result;
}

// \uXXXX, as a surrogate pair beyond the Basic Multilingual Plane.
QByteArray JsonEscape(char32_t CodePoint)
{
    const auto Unit = [](uint Value) -> QByteArray {
        return QByteArrayLiteral("\\u") + QByteArray::number(Value, 16).rightJustified(4, '0');
    };
    if (QChar::requiresSurrogates(CodePoint))
        return Unit(QChar::highSurrogate(CodePoint)) + Unit(QChar::lowSurrogate(CodePoint));
    return Unit(uint(CodePoint));
}

} // namespace

QString EscapeDeviceText(const QByteArray &Bytes)
{
    QString Text;
    for (const TPiece &Piece : Pieces(Bytes))
        Text += Piece.Text;
    return Text;
}

int DeviceTextWidth(const QByteArray &Bytes)
{
    int Width = 0;
    for (const TPiece &Piece : Pieces(Bytes))
        Width += Piece.Width;
    return Width;
}

QString FitDeviceText(const QByteArray &Bytes, int Width)
{
    const QList<TPiece> All = Pieces(Bytes);
    int Total = 0;
    for (const TPiece &Piece : All)
        Total += Piece.Width;

    QString Text;
    int Used = 0;
    if (Total <= Width) {
        for (const TPiece &Piece : All)
            Text += Piece.Text;
        Used = Total;
    } else {
        // Room for the ellipsis; a wide character that would not fit whole is left out.
        for (const TPiece &Piece : All) {
            if (Used + Piece.Width > Width - 1)
                break;
            Text += Piece.Text;
            Used += Piece.Width;
        }
        if (Width > 0) {
            Text += QChar(0x2026);
            ++Used;
        }
    }
    return Text + QString(Width - Used, u' ');
}

TJsonText JsonText(const QByteArray &Bytes)
{
    TJsonText Result;
    Result.Literal = JsonValue(DecodeUtf8(Bytes, Result.Exact));
    return Result;
}

QByteArray JsonValue(const QJsonValue &Value)
{
    const QByteArray Array = QJsonDocument(QJsonArray{Value}).toJson(QJsonDocument::Compact);
    return TerminalSafeJson(Array.sliced(1, Array.size() - 2));
}

QByteArray TerminalSafeJson(const QByteArray &Json)
{
    // QJsonDocument escapes only what JSON requires: the controls below
    // U+0020. It writes the rest as UTF-8, DEL, C1 controls and the
    // invisible format characters among them.
    bool Exact = true;
    const QString Text = DecodeUtf8(Json, Exact);
    QString Out;
    Out.reserve(Text.size());
    for (qsizetype I = 0; I < Text.size();) {
        const qsizetype Start = I;
        const char32_t CodePoint = NextCodePoint(Text, I);
        if (IsControl(CodePoint) || IsInvisibleFormat(CodePoint))
            Out += QLatin1StringView(JsonEscape(CodePoint));
        else
            Out += QStringView(Text).sliced(Start, I - Start);
    }
    return Out.toUtf8();
}
