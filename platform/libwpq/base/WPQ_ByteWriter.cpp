/*
 * Keeps null and empty apart: null becomes 0, "" becomes 1.
 */
#include "base/WPQ_ByteWriter.h"

void WPQ_ByteWriter::NullableText(const char* text)
{
    if (!text) {
        Varint(0);
        return;
    }
    size_t length = strlen(text);
    Varint(length + 1);
    Bytes(text, length);
}
