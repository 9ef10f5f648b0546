// libQuenvale.so: the QR-code library the warehouse module loads at run time.
//
//   int Make(const char* text, int length, int moduleSize, int quietZone,
//            int version, const char* path, int level)
//
// Encodes `length` bytes of `text` (8-bit data, as given) into a QR symbol
// and writes it to `path` as a Windows bitmap (24 bits per pixel, black
// modules on white): every module `moduleSize` pixels square, `quietZone`
// white modules around the symbol, the smallest symbol version from
// `version` on (0: any), error correction `level` 0 (L) to 3 (H). An empty
// text makes the symbol of no data. Returns 0 when the file is written, -1
// otherwise.
#include <qrencode.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct CodeFree {
    void operator()(QRcode* c) const { QRcode_free(c); }
};
struct InputFree {
    void operator()(QRinput* i) const { QRinput_free(i); }
};

void put16(std::vector<std::uint8_t>& b, std::uint32_t v)
{
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}

void put32(std::vector<std::uint8_t>& b, std::uint32_t v)
{
    put16(b, v & 0xffff);
    put16(b, v >> 16);
}

std::unique_ptr<QRcode, CodeFree> encode(const unsigned char* data, int length, int version, QRecLevel level)
{
    std::unique_ptr<QRinput, InputFree> input(QRinput_new2(version, level));
    if (!input)
        return nullptr;
    if (length > 0 && QRinput_append(input.get(), QR_MODE_8, length, data) != 0)
        return nullptr;
    return std::unique_ptr<QRcode, CodeFree>(QRcode_encodeInput(input.get()));
}

bool writeBitmap(const QRcode& code, int module, int quiet, const char* path)
{
    const int modules = code.width + 2 * quiet;
    const int side = modules * module;
    const int stride = (side * 3 + 3) / 4 * 4;
    const std::uint32_t pixelBytes = std::uint32_t(stride) * std::uint32_t(side);
    std::vector<std::uint8_t> out;
    out.reserve(54 + pixelBytes);
    out.push_back('B');
    out.push_back('M');
    put32(out, 54 + pixelBytes);
    put32(out, 0);
    put32(out, 54);
    put32(out, 40);
    put32(out, std::uint32_t(side));
    put32(out, std::uint32_t(side));
    put16(out, 1);
    put16(out, 24);
    put32(out, 0);
    put32(out, pixelBytes);
    put32(out, 2835);  // 72 dpi
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    // Rows bottom up.
    for (int y = side - 1; y >= 0; --y) {
        const int my = y / module - quiet;
        for (int x = 0; x < side; ++x) {
            const int mx = x / module - quiet;
            const bool dark = mx >= 0 && my >= 0 && mx < code.width && my < code.width
                && (code.data[my * code.width + mx] & 1);
            const std::uint8_t v = dark ? 0 : 255;
            out.insert(out.end(), {v, v, v});
        }
        out.insert(out.end(), size_t(stride - side * 3), 0);
    }
    std::FILE* f = std::fopen(path, "wb");
    if (!f)
        return false;
    const bool written = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    return std::fclose(f) == 0 && written;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int Make(const char* text, int length, int moduleSize,
                                                           int quietZone, int version, const char* path,
                                                           int level)
{
    if (!path || length < 0 || (length > 0 && !text))
        return -1;
    const auto ec = QRecLevel(std::clamp(level, 0, 3));
    auto code = encode(reinterpret_cast<const unsigned char*>(text), length, std::clamp(version, 0, 40), ec);
    if (!code)
        return -1;
    return writeBitmap(*code, std::clamp(moduleSize, 1, 64), std::clamp(quietZone, 0, 64), path) ? 0 : -1;
}
