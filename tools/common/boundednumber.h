#pragma once

#include <QStringView>

#include <optional>

// A command-line number: plain decimal digits only, so that "+5", " 5" and
// "5ms" are refused rather than read, and within Min to Max (neither below 0).
template<typename TNumber>
[[nodiscard]] std::optional<TNumber> ParseBoundedNumber(QStringView Text, TNumber Min, TNumber Max)
{
    if (Text.isEmpty())
        return std::nullopt;
    for (const QChar Digit : Text) {
        if (Digit < u'0' || Digit > u'9')
            return std::nullopt;
    }
    bool Ok = false;
    const qulonglong Value = Text.toULongLong(&Ok);
    if (!Ok || Value < qulonglong(Min) || Value > qulonglong(Max))
        return std::nullopt;
    return TNumber(Value);
}
