/*
 * Reads one EXIF tag of an image as text and compares it with Value. Compile resolves the tag to a
 * number and builds the text matcher; Match calls ReadTag, which feeds the file to libexif in
 * chunks, and passes the text on. Nothing is cached, so each match reads the file again.
 */
#include "rules/ZRK_SearchRuleExif.h"

#include "rules/WPQ_FileContent.h"

#include <libexif/exif-data.h>
#include <libexif/exif-loader.h>
#include <libexif/exif-tag.h>

#include <cinttypes>
#include <cstring>

namespace
{
// EXIF sits in the first segments of an image; a loader that still wants
// more after this much is reading a damaged or hostile file.
constexpr uint64_t kMaxExifRead = 16 * 1024 * 1024;

// The tag's text into value; 1 with a text (possibly empty), 0 when the file
// has no EXIF data, -1 on a read error.
int ReadTag(const WPQ_FileView& file, uint32_t tag, char* value, size_t size, uint32_t* err)
{
    WPQ_FileContent content(file);
    int opened = content.Open(err);
    if (opened <= 0) return opened;
    ExifLoader* loader = exif_loader_new();
    if (!loader) return -1;
    unsigned char buffer[8192];
    uint64_t offset = 0;
    int result = 1;
    while (offset < kMaxExifRead) {
        long n = content.ReadAt(buffer, sizeof buffer, offset, err);
        if (n < 0) {
            result = -1;
            break;
        }
        // exif_loader_write returns 0 once it wants no more data, so the rest of the image need
        // not be read.
        if (n == 0 || !exif_loader_write(loader, buffer, static_cast<unsigned int>(n))) break;
        offset += static_cast<uint64_t>(n);
    }
    // A read error skips the parse, yet the loader is still released; data is a separate object,
    // released below.
    ExifData* data = result > 0 ? exif_loader_get_data(loader) : nullptr;
    exif_loader_unref(loader);
    if (result < 0) return -1;
    if (!data) return 0;
    // A tag that is absent leaves this empty text, which still counts as a result.
    value[0] = '\0';
    ExifEntry* entry = exif_data_get_entry(data, static_cast<ExifTag>(tag));
    if (entry) exif_entry_get_value(entry, value, static_cast<unsigned int>(size));
    exif_data_unref(data);
    return 1;
}
} // namespace

int ZRK_SearchRuleExif::SetTag(const char* tagName, uint32_t op, const char* value)
{
    SetOperator(op);
    return SetValue2(tagName) && SetValue(value);
}

int ZRK_SearchRuleExif::Compile(char* error, size_t size)
{
    m_tag = static_cast<uint32_t>(m_number1);
    // A name in Value2 wins over the number; exif_tag_from_name gives 0 for an unknown name,
    // refused below.
    if (m_value2[0]) m_tag = exif_tag_from_name(m_value2);
    if (m_tag == 0 || m_tag > 0xFFFF || !exif_tag_get_name(static_cast<ExifTag>(m_tag))) {
        ZRK_Format(error, size, "Unknown image tag - %s", m_value2[0] ? m_value2 : "(none)");
        return 0;
    }
    if (m_operator == ZRK_RULE_OP_IN || m_operator == ZRK_RULE_OP_NI) {
        ZRK_Format(error, size, "The operator is not valid for this rule");
        return 0;
    }
    return m_match.Compile(m_operator, m_value, "", (m_flags & ZRK_RULE_FLAG_IGNORE_CASE) != 0, error, size);
}

int ZRK_SearchRuleExif::FormatValue(char* buffer, size_t size) const
{
    // Read from the settings and not from m_tag, which stays 0 until Compile runs.
    const char* tag = m_value2[0] ? m_value2 : exif_tag_get_name(static_cast<ExifTag>(m_number1 & 0xFFFF));
    return ZRK_Format(buffer, size, "\"%s\" of %s", m_value, tag ? tag : "?");
}

int ZRK_SearchRuleExif::Match(const WPQ_FileView& file, WPQ_MatchState& state) const
{
    char value[1024];
    int r = ReadTag(file, m_tag, value, sizeof value, &state.err);
    if (r < 0) return -1;
    // Without EXIF data even Not Equal and Empty fail.
    if (r == 0) return 0;
    return m_match.Match(value, strlen(value));
}
