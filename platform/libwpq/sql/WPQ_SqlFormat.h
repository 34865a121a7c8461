#pragma once
// The printf-like statements of ZRK_SqlManager::ExecuteQuery, made safe: no
// value is ever formatted into the SQL text.
//
// The format is SQL with printf conversions:
//  - a single-quoted literal holding conversions ('%s', '%s %s', ...)
//    becomes one parameter marker; its text (the literal with the values
//    formatted in, '' read as one quote) is bound as a text parameter;
//  - a number conversion outside quotes (%d %i %u with h, l, ll, z or I64,
//    %f %e %g with flags, width and precision) becomes a marker bound to
//    the number;
//  - %s outside quotes is SQL words, never a value: a table name
//    ([A-Za-z_][A-Za-z0-9_]{0,127}) is quoted for the server; any other text
//    (a column list of a CREATE TABLE) may hold only letters, digits, '_',
//    blanks, commas and parentheses, so no value can become a literal, an
//    operator, a comment or a second statement;
//  - %% is one percent sign. Anything else (%c, %p, %n, a '*' width, an
//    unclosed quote) refuses the whole statement.
#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

class ZRK_SqlInterface;

class WPQ_SqlFormat
{
  public:
    struct Param {
        int kind; // 1 text, 2 integer, 3 double
        std::string text;
        int64_t integer = 0;
        double real = 0;
    };

    // Builds the statement text and its parameters from format and args;
    // db quotes the names. 0 with the reason in *why when the format or a
    // value is refused.
    static int Build(const ZRK_SqlInterface* db, const char* format, va_list args, std::string* sql,
                     std::vector<Param>* params, std::string* why);
};
