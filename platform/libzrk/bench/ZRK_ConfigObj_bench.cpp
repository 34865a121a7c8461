// Saves and loads a configuration tree of 1,000,000 fields (10,000 records of
// 100 mixed fields) through the image, plain and keyed files, and prints
// fields per second and image bytes per field.
#include "ZRK_ConfigObj.h"
#include "ZRK_Error.h"

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>

namespace
{

using Clock = std::chrono::steady_clock;

// The steady clock does not jump when the system time is set, so a step cannot come out negative
// or too long because of a clock change.
double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Adds fieldsPerRecord - 1 fields to each record, because the record object counts as the last
// one: with 100, f runs from 0 to 98, which gives 99 fields plus the object. The test is written f
// + 1 < fieldsPerRecord so that 0 adds no fields instead of wrapping around.
void Build(ZRK_ConfigObj& root, uint32_t records, uint32_t fieldsPerRecord)
{
    char name[32];
    char text[64];
    for (uint32_t r = 0; r < records; ++r) {
        snprintf(name, sizeof name, "Record%" PRIu32, r);
        ZRK_ConfigObj* record = root.AddConfigObj(name);
        for (uint32_t f = 0; f + 1 < fieldsPerRecord; ++f) {
            snprintf(name, sizeof name, "Field%" PRIu32, f);
            // The last digit of f picks the type, and the argument type picks the AddField
            // overload. A record of 99 fields gets 40 texts, 20 uint32_t, 20 uint64_t, 10 int and
            // 9 double values; changing the mix changes the bytes per field and makes results
            // incomparable with earlier runs.
            switch (f % 10) {
            case 0:
            case 1:
            case 2:
            case 3:
                snprintf(text, sizeof text, "/srv/data/%" PRIu32 "/%" PRIu32, r, f);
                record->AddField(name, text, 0);
                break;
            case 4:
            case 5: record->AddField(name, r * 7919u + f, 0); break;
            case 6:
            // The cast must come before the shift, since shifting a 32-bit value by 32 is
            // undefined. Record 2, field 6 gives 0x200000006, a value that needs more than 32
            // bits.
            case 7: record->AddField(name, static_cast<uint64_t>(r) << 32 | f, 0); break;
            // Converted to int before the subtraction so that small f gives negative values: 8
            // becomes -42, where unsigned arithmetic would wrap.
            case 8: record->AddField(name, static_cast<int>(f) - 50, 0); break;
            case 9: record->AddField(name, r / 3.0 + f, 0); break;
            }
        }
    }
}

void Line(const char* what, uint32_t fields, double seconds)
{
    printf("%-28s %8.3f s  %12.0f fields/s\n", what, seconds, fields / seconds);
}

} // namespace

int main()
{
    const uint32_t records = 10000;
    const uint32_t perRecord = 100; // the record object itself counts as one
    printf("configuration tree benchmark: %u records x %u = %u fields, %u cores\n", records, perRecord,
           records * perRecord, std::thread::hardware_concurrency());

    ZRK_ConfigObj root("Bench");
    auto t = Clock::now();
    Build(root, records, perRecord);
    // Less one for the root, which leaves the records and their fields that Build added.
    uint32_t fields = root.GetTotalFieldCount() - 1;
    Line("build (AddField)", fields, Seconds(t));

    std::vector<uint8_t> image;
    uint32_t err = 0;
    // Shared by all steps: once one fails, the loops of the later steps do not run and main
    // returns 1.
    bool ok = true;
    // Each step runs three times; the best run is shown (the first run of a
    // step also pays for fresh pages from the kernel).
    auto best = [&](const char* what, auto&& step) {
        // Larger than a real run can take, so the first successful run replaces it.
        double fastest = 1e30;
        for (int run = 0; run < 3 && ok; ++run) {
            auto start = Clock::now();
            ok = step();
            if (ok) fastest = std::min(fastest, Seconds(start));
        }
        if (!ok)
            fprintf(stderr, "%s failed: %s\n", what, ZRK_GetErrorDescr(err));
        else
            Line(what, fields, fastest);
    };
    // Must come before the load step, which reads the image left here by the last run.
    best("SaveToBuffer", [&] { return root.SaveToBuffer(image, &err) == 1; });
    printf("%-28s %zu bytes, %.2f bytes/field\n", "image", image.size(), double(image.size()) / fields);
    // Loads into a fresh object that is destroyed within the timed step.
    best("LoadFromBuffer (+ destroy)", [&] {
        ZRK_ConfigObj loaded("Bench");
        return loaded.LoadFromBuffer(image.data(), image.size(), &err) == 1;
    });
    best("deep copy (+ destroy)", [&] {
        ZRK_ConfigObj copy(root);
        return copy.IsValidObject();
    });

    // A writable array, because mkdtemp replaces the six X characters in place.
    char dir[] = "/tmp/vandra-bench-XXXXXX";
    // perror returns nothing, so the comma expression supplies the exit code 1.
    if (!mkdtemp(dir)) return perror("mkdtemp"), 1;
    std::string plain = std::string(dir) + "/plain.qzc";
    std::string keyed = std::string(dir) + "/keyed.qzc";
    best("Save file (plain, fsync)", [&] { return root.Save(plain.c_str(), nullptr, &err) == 1; });
    best("Save file (AES-256-GCM)", [&] { return root.Save(keyed.c_str(), "bench key", &err) == 1; });
    best("Load file (plain)", [&] {
        ZRK_ConfigObj loaded("Bench");
        return loaded.Load(plain.c_str(), nullptr, &err) == 1;
    });
    best("Load file (AES-256-GCM)", [&] {
        ZRK_ConfigObj loaded("Bench");
        return loaded.Load(keyed.c_str(), "bench key", &err) == 1;
    });
    // Both files go first, since rmdir removes just an empty folder. This also runs after a failed
    // step; unlinking a file that was not created merely returns an error.
    unlink(plain.c_str());
    unlink(keyed.c_str());
    rmdir(dir);
    return ok ? 0 : 1;
}
