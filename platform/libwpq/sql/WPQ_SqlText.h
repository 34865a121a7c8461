#pragma once
// The one form in which texts of the file system are stored in the report
// database. File names are bytes and need not be valid UTF-8, which a
// PostgreSQL text column refuses and an ODBC driver may convert; so printable
// ASCII is stored as it is, '\' as "\\" and every other byte as "\xHH". The
// form is reversible: Decode(Encode(t)) == t for every byte string.
#include <string>

namespace WPQ_SqlText
{
std::string Encode(const char* text);
// Undoes Encode; an ill-formed escape is kept as it stands.
std::string Decode(const std::string& text);
} // namespace WPQ_SqlText
