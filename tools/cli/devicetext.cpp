#include "devicetext.h"

#include <QChar>
#include <QList>

namespace {

// Length of the well-formed UTF-8 sequence at Pos, or 0 when the byte there
// does not start one (stray continuation, overlong form, surrogate, beyond
// U+10FFFF, cut short).
int DecodeUtf8(const QByteArray &Bytes, qsizetype Pos, char32_t &CodePoint)
{
    const auto Byte = [&](qsizetype I) {
        return static_cast<unsigned char>(Bytes[I]);
    };
    const unsigned Lead = Byte(Pos);
    int Length = 0;
    char32_t Min = 0;
    if (Lead < 0x80) {
        CodePoint = Lead;
        return 1;
    } else if (Lead >= 0xC2 && Lead <= 0xDF) {
        Length = 2;
        CodePoint = Lead & 0x1F;
        Min = 0x80;
    } else if (Lead >= 0xE0 && Lead <= 0xEF) {
        Length = 3;
        CodePoint = Lead & 0x0F;
        Min = 0x800;
    } else if (Lead >= 0xF0 && Lead <= 0xF4) {
        Length = 4;
        CodePoint = Lead & 0x07;
        Min = 0x10000;
    } else {
        return 0;
    }
    if (Pos + Length > Bytes.size())
        return 0;
    for (int I = 1; I < Length; ++I) {
        const unsigned Next = Byte(Pos + I);
        if ((Next & 0xC0) != 0x80)
            return 0;
        CodePoint = (CodePoint << 6) | (Next & 0x3F);
    }
    if (CodePoint < Min || CodePoint > 0x10FFFF || (CodePoint >= 0xD800 && CodePoint <= 0xDFFF))
        return 0;
    return Length;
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
    for (qsizetype Pos = 0; Pos < Bytes.size();) {
        char32_t CodePoint = 0;
        const int Length = DecodeUtf8(Bytes, Pos, CodePoint);
        if (Length == 0) {
            Result.append({HexEscapes(Bytes, Pos, 1), 4});
            Pos += 1;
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
        Pos += Length;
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
    QByteArray &Out = Result.Literal;
    Out.reserve(Bytes.size() + 2);
    Out += '"';
    for (qsizetype Pos = 0; Pos < Bytes.size();) {
        char32_t CodePoint = 0;
        const int Length = DecodeUtf8(Bytes, Pos, CodePoint);
        if (Length == 0) {
            Out += "\xEF\xBF\xBD";
            Result.Exact = false;
            Pos += 1;
            continue;
        }
        switch (CodePoint) {
        case U'"':
            Out += "\\\"";
            break;
        case U'\\':
            Out += "\\\\";
            break;
        case U'\b':
            Out += "\\b";
            break;
        case U'\f':
            Out += "\\f";
            break;
        case U'\n':
            Out += "\\n";
            break;
        case U'\r':
            Out += "\\r";
            break;
        case U'\t':
            Out += "\\t";
            break;
        default:
            if (IsControl(CodePoint) || IsInvisibleFormat(CodePoint))
                Out += JsonEscape(CodePoint);
            else
                Out += Bytes.mid(Pos, Length);
        }
        Pos += Length;
    }
    Out += '"';
    return Result;
}
