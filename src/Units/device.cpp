/*
 * Parses a device's reply into text fields in a fixed order, each behind a tag byte: name, model,
 * MAC as colon-separated upper-case hex, then IP, mask and gateway in dotted decimal. Parsing
 * stops at the first missing or mismatched field; fields set before then keep their new values and
 * later ones are left as they were. Equality and hashing both cover the same six fields.
 */
#include "device.h"

#include <QHashFunctions>

namespace {

// Walks a reply byte by byte; every read is checked against the length
// received, so a reply cut short stops the walk like a mismatch does.
class TReplyReader
{
public:
    TReplyReader(const char *Data, int Len)
        : Data(reinterpret_cast<const std::uint8_t *>(Data))
        , Len(Len)
    {}

    // Written as P <= Len - Count rather than P + Count <= Len so the sum cannot overflow; a
    // negative count never passes.
    [[nodiscard]] bool Has(int Count) const { return Count >= 0 && P <= Len - Count; }
    // Unchecked: each caller first calls Has or FixedField.
    [[nodiscard]] std::uint8_t At(int Offset) const { return Data[P + Offset]; }
    [[nodiscard]] const std::uint8_t *Here() const { return Data + P; }
    void Skip(int Count) { P += Count; }

    // A tag byte followed by the expected length byte and that many bytes.
    [[nodiscard]] bool FixedField(std::uint8_t ExpectedTag, int ExpectedLength) const
    {
        return Has(2 + ExpectedLength) && At(0) == ExpectedTag && At(1) == ExpectedLength;
    }

private:
    const std::uint8_t *Data;
    int Len;
    int P = 0;
};

QByteArray MACText(const std::uint8_t *Bytes)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    QByteArray Text(3 * ZEVMACLength - 1, ':');
    for (qsizetype I = 0; I < ZEVMACLength; ++I) {
        Text[3 * I] = Hex[Bytes[I] >> 4];
        Text[3 * I + 1] = Hex[Bytes[I] & 0x0F];
    }
    return Text;
}

QByteArray AddressText(const std::uint8_t *Bytes)
{
    char Text[16];
    char *Out = Text;
    for (int I = 0; I < ZEVAddressLength; ++I) {
        if (I > 0)
            *Out++ = '.';
        // Leading zeros are dropped: 192 gives "192", while 10 gives '1' and then '0', and 7 gives
        // "7".
        const unsigned Octet = Bytes[I];
        if (Octet >= 100)
            *Out++ = char('0' + Octet / 100);
        if (Octet >= 10)
            *Out++ = char('0' + Octet / 10 % 10);
        *Out++ = char('0' + Octet % 10);
    }
    return QByteArray(Text, Out - Text);
}

} // namespace

void TDevice::ParseZEVData(const char *Data, int Len)
{
    TReplyReader Reply(Data, Len);

    if (!Reply.Has(3) || Reply.At(0) != ZEVLeadByte || Reply.At(1) != ZEVTagName)
        return;
    // The name's length is one byte, 0 to 255, and an empty name is accepted.
    const int N = Reply.At(2);
    Reply.Skip(3);
    if (!Reply.Has(N))
        return;
    Name = QByteArray(reinterpret_cast<const char *>(Reply.Here()), N);
    Reply.Skip(N);

    // The model has no lead byte: just its tag, a one-byte length and the bytes.
    if (!Reply.Has(2) || Reply.At(0) != ZEVTagModel)
        return;
    const int M = Reply.At(1);
    if (!Reply.Has(2 + M))
        return;
    // Here() still points at the tag, so the bytes start two further on.
    Model = QByteArray(reinterpret_cast<const char *>(Reply.Here() + 2), M);
    Reply.Skip(2 + M);

    if (!Reply.FixedField(ZEVTagMAC, ZEVMACLength))
        return;
    MAC = MACText(Reply.Here() + 2);
    Reply.Skip(2 + ZEVMACLength);

    // IP, mask and gateway must follow in this order, each a fixed-length field.
    for (auto [ExpectedTag, Field] :
         {std::pair{ZEVTagIP, &IP}, {ZEVTagMask, &Mask}, {ZEVTagGateway, &Gateway}}) {
        if (!Reply.FixedField(ExpectedTag, ZEVAddressLength))
            return;
        *Field = AddressText(Reply.Here() + 2);
        Reply.Skip(2 + ZEVAddressLength);
    }
}

bool TDevice::IsSame(const TDevice &Other) const
{
    return Name == Other.Name && MAC == Other.MAC && IP == Other.IP && Mask == Other.Mask &&
           Gateway == Other.Gateway && Model == Other.Model;
}

std::unique_ptr<TDevice> TDevice::Copy() const
{
    return std::make_unique<TDevice>(*this);
}

// Hashes the same six fields IsSame compares, so devices that IsSame calls equal hash equally.
size_t qHash(const TDevice &Device, size_t Seed) noexcept
{
    return qHashMulti(Seed, Device.Name, Device.MAC, Device.IP, Device.Mask, Device.Gateway, Device.Model);
}
