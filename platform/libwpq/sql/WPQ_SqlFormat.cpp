/*
 * Turns a printf-like SQL statement and its arguments into text with parameter markers and a list
 * of values to bind. Build walks the format once; ParseSpec reads a conversion, then Build or a
 * helper takes its argument. They share one va_list, so arguments must be taken exactly in the
 * order of the conversions. Values go to the parameter list, while the statement receives fixed
 * text, quoted names and words that pass IsWordText.
 */
#include "sql/WPQ_SqlFormat.h"

#include "ZRK_SqlInterface.h"

#include <cstdio>
#include <cstring>

namespace
{

// One conversion: the spec text to give snprintf, its kind and length.
struct Spec {
    std::string text; // "%08.2f"
    char conversion = 0;
    int length = 0; // 0 int, 1 long, 2 long long, 3 size_t, 4 short
};

// Parses the conversion at format[pos] (just after '%'); pos moves past it.
bool ParseSpec(const char* format, size_t* pos, Spec* spec, std::string* why)
{
    // The scan runs on a copy of the position, and *pos moves only when the conversion is
    // accepted. The caller returns on a refusal, so it never resumes in the middle of one.
    size_t p = *pos;
    spec->text = "%";
    // The test for the end of the text must come first: strchr also finds the terminating zero,
    // and the loop would run past the end of the format.
    while (format[p] && strchr("-+ #0", format[p]))
        spec->text += format[p++];
    while (format[p] >= '0' && format[p] <= '9')
        spec->text += format[p++];
    if (format[p] == '.') {
        spec->text += format[p++];
        while (format[p] >= '0' && format[p] <= '9')
            spec->text += format[p++];
    }
    // One test covers both places for a star: "%*d" reaches it with no width digits read, "%.*f"
    // with the point just read.
    if (format[p] == '*') {
        *why = "a '*' width or precision is not accepted";
        return false;
    }
    if (format[p] == 'h') {
        spec->length = 4;
        ++p;
    } else if (format[p] == 'l' && format[p + 1] == 'l') {
        spec->length = 2;
        p += 2;
    } else if (format[p] == 'l') {
        spec->length = 1;
        ++p;
    } else if (format[p] == 'z') {
        spec->length = 3;
        ++p;
    } else if (format[p] == 'I' && format[p + 1] == '6' && format[p + 2] == '4') {
        spec->length = 2;
        p += 3;
    }
    spec->conversion = format[p];
    if (!spec->conversion || !strchr("diufeEgGs", spec->conversion)) {
        *why = std::string("the conversion %") + (format[p] ? std::string(1, format[p]) : "") + " is not accepted";
        return false;
    }
    ++p;
    *pos = p;
    return true;
}

bool IsSigned(char c)
{
    return c == 'd' || c == 'i';
}

bool IsReal(char c)
{
    return strchr("feEgG", c) != nullptr;
}

// Takes the number of an integer conversion from args.
void TakeInteger(const Spec& spec, va_list* args, int64_t* value, uint64_t* unsignedValue)
{
    if (IsSigned(spec.conversion)) {
        // A short has no branch of its own (length 4), because a variadic call passes it as an
        // int.
        long long v = spec.length == 2   ? va_arg(*args, long long)
                      : spec.length == 1 ? va_arg(*args, long)
                      : spec.length == 3 ? (long long)va_arg(*args, size_t)
                                         : va_arg(*args, int);
        *value = v;
        *unsignedValue = uint64_t(v);
    } else {
        // Reading as unsigned keeps large values positive: 4294967295 passed for %u becomes the
        // int64 4294967295, not -1.
        unsigned long long v = spec.length == 2   ? va_arg(*args, unsigned long long)
                               : spec.length == 1 ? va_arg(*args, unsigned long)
                               : spec.length == 3 ? va_arg(*args, size_t)
                                                  : va_arg(*args, unsigned int);
        *unsignedValue = v;
        *value = int64_t(v);
    }
}

// The text of one conversion inside a literal.
std::string FormatOne(const Spec& spec, va_list* args)
{
    char buffer[128];
    std::string text = spec.text;
    if (spec.conversion == 's') {
        // The text is taken as it is, without escaping, because the finished literal is bound and
        // not pasted into SQL. A null pointer counts as empty text.
        const char* value = va_arg(*args, const char*);
        return value ? value : "";
    }
    if (IsReal(spec.conversion)) {
        snprintf(buffer, sizeof buffer, (text + spec.conversion).c_str(), va_arg(*args, double));
        return buffer;
    }
    int64_t value = 0;
    uint64_t unsignedValue = 0;
    TakeInteger(spec, args, &value, &unsignedValue);
    // The number has been widened to 64 bits, so the length is written anew here: "%05d" was kept
    // as "%05", becomes "%05lld", and prints 42 as 00042.
    if (IsSigned(spec.conversion))
        snprintf(buffer, sizeof buffer, (text + "lld").c_str(), (long long)value);
    else
        snprintf(buffer, sizeof buffer, (text + "llu").c_str(), (unsigned long long)unsignedValue);
    return buffer;
}

bool IsWordText(const char* text)
{
    // Empty text passes and adds nothing to the statement.
    for (const char* p = text; *p; ++p) {
        char c = *p;
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == ' ' ||
                  c == ',' || c == '(' || c == ')';
        if (!ok) return false;
    }
    return true;
}

} // namespace

int WPQ_SqlFormat::Build(const ZRK_SqlInterface* db, const char* format, va_list argsIn, std::string* sql,
                         std::vector<Param>* params, std::string* why)
{
    // Both outputs start empty, but a later refusal can leave a partly built statement in them;
    // the caller must use them only after a 1.
    sql->clear();
    params->clear();
    if (!format) {
        *why = "no statement";
        return 0;
    }
    va_list args;
    // The helpers take a va_list*. A va_list parameter may have decayed to a pointer on some
    // platforms, so its address would have the wrong type; the address of a local copy is right
    // everywhere.
    va_copy(args, argsIn);
    // Ends the copied list on every return path, of which the refusals below add several.
    struct Closer {
        va_list* a;
        ~Closer() { va_end(*a); }
    } closer{&args};
    Spec spec;
    for (size_t pos = 0; format[pos];) {
        char c = format[pos];
        if (c == '\'') {
            // A literal: formatted into one text and bound.
            std::string value;
            bool closed = false, converted = false;
            // raw keeps the literal as SQL spells it, with doubled quotes, while value holds what
            // it means. 'it''s' gives the value it's but stays 'it''s' if it goes back into the
            // statement.
            std::string raw = "'";
            for (++pos; format[pos];) {
                if (format[pos] == '\'' && format[pos + 1] == '\'') {
                    value += '\'';
                    raw += "''";
                    pos += 2;
                } else if (format[pos] == '\'') {
                    ++pos;
                    closed = true;
                    break;
                } else if (format[pos] == '%' && format[pos + 1] == '%') {
                    value += '%';
                    raw += '%';
                    pos += 2;
                } else if (format[pos] == '%') {
                    ++pos;
                    if (!ParseSpec(format, &pos, &spec, why)) return 0;
                    value += FormatOne(spec, &args);
                    converted = true;
                } else {
                    value += format[pos];
                    raw += format[pos++];
                }
            }
            if (!closed) {
                *why = "a quote is not closed";
                return 0;
            }
            if (converted) {
                *sql += '?';
                // The whole literal is one parameter: 'a%sb' with the argument x'y adds one marker
                // and binds ax'yb.
                params->push_back(Param{1, value});
            } else {
                *sql += raw + "'"; // a fixed literal of the program's own text
            }
            continue;
        }
        if (c != '%') {
            *sql += c;
            ++pos;
            continue;
        }
        if (format[pos + 1] == '%') {
            *sql += '%';
            pos += 2;
            continue;
        }
        ++pos;
        if (!ParseSpec(format, &pos, &spec, why)) return 0;
        if (spec.conversion == 's') {
            const char* words = va_arg(args, const char*);
            if (!words) {
                *why = "an SQL name is missing";
                return 0;
            }
            char quoted[300];
            // A single valid name is quoted, even when it is also an SQL keyword. Without db, or
            // when quoting fails, it falls through to the word test.
            if (ZRK_SqlInterface::IsValidName(words) && db && db->QuoteName(words, quoted, sizeof quoted)) {
                *sql += quoted;
            } else if (IsWordText(words)) {
                *sql += words;
            } else {
                *why = "a value where SQL words belong (use a quoted '%s' for values)";
                return 0;
            }
            continue;
        }
        *sql += '?';
        if (IsReal(spec.conversion)) {
            params->push_back(Param{3, "", 0, va_arg(args, double)});
        } else {
            int64_t value = 0;
            uint64_t unsignedValue = 0;
            TakeInteger(spec, &args, &value, &unsignedValue);
            params->push_back(Param{2, "", value, 0});
        }
    }
    // Each marker added above has pushed one Param, so the list is in marker order.
    return 1;
}
