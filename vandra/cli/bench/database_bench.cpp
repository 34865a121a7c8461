// A fleet of vandra writers on one PostgreSQL report database.
//
//   database_bench VANDRA_PROGRAM PG_PORT TREES_DIR WRITERS
//   database_bench --home HOME PG_PORT     (a writer's home, for runs by hand)
//
// The server is the throwaway PostgreSQL of scripts/pg-test-server.sh on
// 127.0.0.1:PG_PORT (user vandra, database postgres); TREES_DIR holds the
// trees t0 .. t<WRITERS-1>. scripts/bench-database.sh starts the server,
// makes the trees (scripts/gen-tree.py) and runs this.
//
// 1. Writers: N = 1, 4, 16, 32 (up to WRITERS) concurrent
//    "vandra -classify -dir TREE -no_results -save_to_database" with every
//    file stored (-files_per_class 1000000 -levels 1000), each as a host of
//    its own. A writer's database time runs from the end of its
//    classification (its results printed) to "Export Successfully
//    Completed." (connect, schema check, save); the round's rows per second
//    are the rows it added (report, tree, path and file rows) over the time
//    from the first writer's start of saving to the last one's end. The peer,
//    run right after in the same round: N concurrent psql "\copy" of as many
//    file rows into a table of the same columns and key.
// 2. Single saves into a database holding 1,000, 10,000 and 100,000
//    reports (reports of 20 files, 5 tree nodes, 3 paths and a users table
//    each, made by SQL, then vacuumed and analysed), each one interleaved
//    with a save into a second database of the same server that holds
//    1,000 such reports (the peer: both see the same load): the median and
//    the least database time of BENCH_RUNS (9) saves of tree t0 into each,
//    after one unmeasured, at the default settings (3 levels, 20 files per
//    class) and with every file, and the ratio of the medians (the largest
//    database BENCH_REPORTS, default 100,000).
// Every table is printed with the machine's cores and load.
#include "ZRK_SqlInterface.h"
#include "ZRK_SqlStatement.h"
#include "config/WPQ_Config.h"
#include "config/ZRK_ClsConfigUser.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
using Clock = std::chrono::steady_clock;

std::string g_vandra, g_port, g_scratch;

std::string Connection(const std::string& port, const char* database)
{
    return "Driver=PostgreSQL Unicode;Server=127.0.0.1;Port=" + port + ";Database=" + database + ";Uid=vandra";
}

std::string Load()
{
    std::ifstream in("/proc/loadavg");
    std::string a, b, c;
    in >> a >> b >> c;
    return "cores: " + std::to_string(sysconf(_SC_NPROCESSORS_ONLN)) + "   load: " + a + " " + b + " " + c;
}

// A home whose report database is connect.
bool WriteHome(const std::string& home, const std::string& connect)
{
    std::filesystem::create_directories(home);
    setenv("VANDRA_HOME", home.c_str(), 1);
    WPQ_Config config;
    ZRK_ClsConfigUser user(&config, nullptr);
    if (!config.Init("vandrag") || !config.LoadConfig() || !user.Init(&config, "") || !user.LoadConfig(&config))
        return false;
    user.SetEnableOdbc(1);
    user.SetOdbcDataSource(connect.c_str());
    return user.SaveConfig();
}

// One child whose output lines are timestamped as they come.
struct Child {
    pid_t pid = -1;
    int fd = -1;
    std::string out, partial;
    std::map<std::string, Clock::time_point> seen; // first line holding a marker
    int code = -1;
};

const char* const kMarkers[] = {"FilesPerSec", "Export Successfully Completed."};

bool Spawn(Child* child, std::vector<std::string> words, const std::string& home)
{
    int fds[2];
    if (pipe(fds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (strncmp(*e, "VANDRA_HOME=", 12) != 0) env.push_back(*e);
    if (!home.empty()) env.push_back("VANDRA_HOME=" + home);
    std::vector<char*> argv, envp;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    int rc = posix_spawnp(&child->pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return false;
    }
    child->fd = fds[0];
    return true;
}

// Reads every child's output to its end, stamping the marker lines.
void Collect(std::vector<Child>& children)
{
    for (;;) {
        std::vector<pollfd> fds;
        std::vector<Child*> owners;
        for (Child& c : children)
            if (c.fd >= 0) {
                fds.push_back({c.fd, POLLIN, 0});
                owners.push_back(&c);
            }
        if (fds.empty()) break;
        if (poll(fds.data(), fds.size(), -1) < 0) continue;
        for (size_t i = 0; i < fds.size(); ++i) {
            if (!fds[i].revents) continue;
            Child* c = owners[i];
            char buf[8192];
            ssize_t n = read(c->fd, buf, sizeof buf);
            if (n <= 0) {
                close(c->fd);
                c->fd = -1;
                continue;
            }
            auto now = Clock::now();
            c->out.append(buf, size_t(n));
            c->partial.append(buf, size_t(n));
            for (size_t eol; (eol = c->partial.find('\n')) != std::string::npos;) {
                std::string line = c->partial.substr(0, eol);
                c->partial.erase(0, eol + 1);
                for (const char* marker : kMarkers)
                    if (line.find(marker) != std::string::npos && !c->seen.count(marker)) c->seen[marker] = now;
            }
        }
    }
    for (Child& c : children) {
        int status = 0;
        waitpid(c.pid, &status, 0);
        c.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    }
}

double Seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

double Median(std::vector<double> values)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Database {
    ZRK_SqlInterface db;
    bool Open(const std::string& connect)
    {
        char err[1024] = "";
        if (db.Connect(connect.c_str(), nullptr, nullptr, err, sizeof err)) return true;
        fprintf(stderr, "database_bench: %s\n", err);
        return false;
    }
    bool Run(const std::string& sql)
    {
        if (db.ExecuteDirect(sql.c_str())) return true;
        fprintf(stderr, "database_bench: %s\n  %s\n", db.GetLastError(), sql.substr(0, 200).c_str());
        return false;
    }
    int64_t Number(const std::string& sql)
    {
        ZRK_SqlStatement st(&db);
        int64_t value = -1;
        if (!st.ExecuteSql(sql.c_str()) || !st.Fetch() || !st.GetI64(1, &value)) return -1;
        return value;
    }
    // Rows of the report tables (the users tables hold a few rows each).
    int64_t Rows()
    {
        return Number("SELECT (SELECT COUNT(*) FROM \"VandraReports\") + (SELECT COUNT(*) FROM "
                      "\"VandraReportNodes\") + (SELECT COUNT(*) FROM \"VandraReportPaths\") + (SELECT COUNT(*) "
                      "FROM \"VandraReportFiles\")");
    }
};

std::vector<std::string> SaveWords(const std::string& tree, const std::string& host, bool everyFile)
{
    std::vector<std::string> words = {"stdbuf",      "-oL",   g_vandra, "-classify", "-dir",  tree,
                                      "-no_results", "-host", host,     "-label",    "bench", "-save_to_database"};
    if (everyFile) words.insert(words.end(), {"-files_per_class", "1000000", "-levels", "1000"});
    return words;
}

// The database times of one save each of the trees, run together.
bool Writers(uint32_t count, const std::string& trees, std::vector<double>* times, double* window)
{
    std::vector<Child> children(count);
    for (uint32_t i = 0; i < count; ++i) {
        std::string home = g_scratch + "/home" + std::to_string(i);
        if (!Spawn(&children[i], SaveWords(trees + "/t" + std::to_string(i), "bench-w" + std::to_string(i), true),
                   home))
            return false;
    }
    Collect(children);
    Clock::time_point first = Clock::time_point::max(), last = Clock::time_point::min();
    for (Child& c : children) {
        if (c.code != 0 || c.seen.size() != 2) {
            fprintf(stderr, "database_bench: a writer failed:\n%s\n", c.out.c_str());
            return false;
        }
        Clock::time_point start = c.seen[kMarkers[0]], end = c.seen[kMarkers[1]];
        times->push_back(Seconds(start, end));
        first = std::min(first, start);
        last = std::max(last, end);
    }
    *window = Seconds(first, last);
    return true;
}

// The peer: count concurrent psql \copy of rows file rows each.
bool CopyPeer(Database& db, uint32_t count, const std::string& csv, double* seconds)
{
    if (!db.Run("DROP TABLE IF EXISTS bench_copy") ||
        !db.Run("CREATE TABLE bench_copy (report_id INT NOT NULL, node_id INT NOT NULL, seq INT NOT NULL, file_name "
                "TEXT, dir_id BIGINT, user_id BIGINT, attributes BIGINT, filtered BIGINT, file_size BIGINT, "
                "creation_time BIGINT, modification_time BIGINT, access_time BIGINT, PRIMARY KEY (report_id, "
                "node_id, seq))"))
        return false;
    std::vector<Child> children(count);
    auto start = Clock::now();
    for (uint32_t i = 0; i < count; ++i) {
        // Each writer its own report id, as each save is a report of its own.
        std::string copy =
            "\\copy bench_copy FROM PROGRAM 'sed s/^0,/" + std::to_string(i + 1) + ",/ " + csv + "' WITH (FORMAT csv)";
        if (!Spawn(&children[i],
                   {"psql", "-q", "-h", "127.0.0.1", "-p", g_port, "-U", "vandra", "-d", "postgres", "-c", copy}, ""))
            return false;
    }
    Collect(children);
    *seconds = Seconds(start, Clock::now());
    for (Child& c : children)
        if (c.code != 0) {
            fprintf(stderr, "database_bench: psql failed:\n%s\n", c.out.c_str());
            return false;
        }
    return true;
}

// File rows of one report of the tree, as CSV, for the peer.
bool WriteCopyFile(const std::string& csv, int64_t rows)
{
    std::ofstream out(csv);
    for (int64_t i = 0; i < rows; ++i)
        out << "0," << (i / 500) << "," << i << ",\"f" << i << ".txt\"," << (i / 20) << ",0,32,0," << (i * 37 % 65536)
            << ",133000000000000000,133000000000000000,133000000000000000\n";
    return bool(out);
}

// Adds reports made by SQL until the database holds target reports.
bool Fill(Database& db, int64_t target)
{
    int64_t have = db.Number("SELECT COUNT(*) FROM \"VandraReports\"");
    const int64_t batch = 500;
    for (int64_t from = have; from < target; from += batch) {
        int64_t to = std::min(target, from + batch);
        std::string range = std::to_string(from) + ", " + std::to_string(to - 1);
        if (!db.db.BeginTransaction() ||
            !db.Run("CREATE TEMP TABLE IF NOT EXISTS fill_ids (id INT) ON COMMIT DELETE ROWS") ||
            !db.Run("WITH made AS (INSERT INTO \"VandraReports\" (report_type, report_status, abs_time, report_date, "
                    "report_time, host_name, user_name, report_title, label, input_signature, input_description, "
                    "command_name, plugin_name, comment_text, total_dirs, total_files, total_space, processed_dirs, "
                    "processed_files, processed_space, module_name, extras) SELECT 203, 1, 130000000000000000 + g, "
                    "'2026/01/01', '10:00:00', 'fill-' || (g % 400), 'root', 'Filled', 'fill', 'sig-' || (g % 7), "
                    "'/srv/data', 'Fill', 'Default', '', 3, 20, 20000, 3, 20, 20000, 'Default', '' FROM "
                    "generate_series(" +
                    range + ") g RETURNING id) INSERT INTO fill_ids SELECT id FROM made") ||
            !db.Run("INSERT INTO \"VandraReportNodes\" (report_id, node_id, parent_id, node_kind, item_id, item_name, "
                    "node_name, node_number, file_count, total_size, filter_files, filter_space, next_group_id, "
                    "next_class_id, has_files) SELECT id, n, CASE WHEN n < 2 THEN 0 ELSE 1 END, CASE WHEN n < 2 "
                    "THEN 0 ELSE 1 END, n, NULL, 'node' || n, n, 4, 4000, 0, 0, 0, 0, 1 FROM fill_ids, "
                    "generate_series(0, 4) n") ||
            !db.Run("INSERT INTO \"VandraReportPaths\" (report_id, path_id, path) SELECT id, p, '/srv/data/d' || p "
                    "FROM fill_ids, generate_series(0, 2) p") ||
            !db.Run("INSERT INTO \"VandraReportFiles\" (report_id, node_id, seq, file_name, dir_id, user_id, "
                    "attributes, filtered, file_size, creation_time, modification_time, access_time) SELECT id, 2 + "
                    "s / 7, s, 'f' || s || '.txt', s % 3, 0, 32, 0, 1000, 0, 0, 0 FROM fill_ids, generate_series(0, "
                    "19) s") ||
            !db.Run("DO $$ DECLARE r INT; BEGIN FOR r IN SELECT id FROM fill_ids LOOP EXECUTE format('CREATE TABLE "
                    "%I (item_id BIGINT NOT NULL PRIMARY KEY, item_name TEXT, user_name TEXT, user_id BIGINT, "
                    "total_files BIGINT, total_space BIGINT)', 'rp_' || r || '_users'); EXECUTE format('INSERT INTO "
                    "%I VALUES (0, NULL, ''root'', 0, 20, 20000)', 'rp_' || r || '_users'); END LOOP; END $$") ||
            !db.db.Commit()) {
            db.db.Rollback();
            return false;
        }
    }
    // Vacuumed and analysed now, so that the server's own vacuum of the new
    // rows does not run into the saves measured.
    return db.Run("VACUUM ANALYZE");
}

int Runs()
{
    return getenv("BENCH_RUNS") ? atoi(getenv("BENCH_RUNS")) : 9;
}

struct Times {
    double median = 0, least = 0;
};

// Saves of tree from each home in turn (one first unmeasured each); the
// database times of each home.
bool Interleaved(const std::string& tree, bool everyFile, const std::vector<std::string>& homes,
                 std::vector<Times>* out)
{
    std::vector<std::vector<double>> times(homes.size());
    for (int i = -1; i < Runs(); ++i) {
        for (size_t h = 0; h < homes.size(); ++h) {
            std::vector<Child> one(1);
            if (!Spawn(&one[0], SaveWords(tree, "bench-single", everyFile), homes[h])) return false;
            Collect(one);
            if (one[0].code != 0 || one[0].seen.size() != 2) {
                fprintf(stderr, "database_bench: a save failed:\n%s\n", one[0].out.c_str());
                return false;
            }
            if (i >= 0) times[h].push_back(Seconds(one[0].seen[kMarkers[0]], one[0].seen[kMarkers[1]]));
        }
    }
    out->clear();
    for (const std::vector<double>& t : times)
        out->push_back({Median(t), *std::min_element(t.begin(), t.end())});
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && strcmp(argv[1], "--home") == 0) return WriteHome(argv[2], Connection(argv[3], "postgres")) ? 0 : 1;
    if (argc != 5) {
        fprintf(stderr, "usage: database_bench VANDRA_PROGRAM PG_PORT TREES_DIR WRITERS\n");
        return 2;
    }
    g_vandra = argv[1];
    g_port = argv[2];
    std::string trees = argv[3];
    uint32_t writers = uint32_t(atoi(argv[4]));
    const std::string connect = Connection(g_port, "postgres"), peer = Connection(g_port, "bench_peer");
    char scratch[] = "/tmp/vandra-bench-db.XXXXXX";
    if (!mkdtemp(scratch)) return 1;
    g_scratch = scratch;
    for (uint32_t i = 0; i < writers; ++i)
        if (!WriteHome(g_scratch + "/home" + std::to_string(i), connect)) {
            fprintf(stderr, "database_bench: cannot write the configuration of a writer\n");
            return 1;
        }
    Database db;
    if (!db.Open(connect)) return 1;
    // The schema exists before the first round (a writer would make it).
    std::vector<double> warm;
    double window = 0;
    if (!Writers(1, trees, &warm, &window)) return 1;
    std::string csv = g_scratch + "/rows.csv";
    int64_t fileRows = db.Number("SELECT COUNT(*) FROM \"VandraReportFiles\"");
    if (!WriteCopyFile(csv, fileRows)) return 1;

    printf("\nConcurrent writers, every file stored (%lld file rows a report); PostgreSQL with fsync off\n",
           static_cast<long long>(fileRows));
    printf("%7s %10s %9s %11s %13s %14s   %s\n", "writers", "rows", "window s", "rows/s", "median save s",
           "COPY rows/s", "machine");
    for (uint32_t n : {1u, 4u, 16u, 32u}) {
        if (n > writers) break;
        std::string load = Load();
        int64_t before = db.Rows();
        std::vector<double> times;
        if (!Writers(n, trees, &times, &window)) return 1;
        int64_t rows = db.Rows() - before;
        double copySeconds = 0;
        if (!CopyPeer(db, n, csv, &copySeconds)) return 1;
        printf("%7u %10lld %9.2f %11.0f %13.3f %14.0f   %s\n", n, static_cast<long long>(rows), window,
               window > 0 ? double(rows) / window : 0, Median(times), double(fileRows) * n / copySeconds, load.c_str());
        fflush(stdout);
    }
    db.Run("DROP TABLE IF EXISTS bench_copy");

    // The peer database: 1,000 reports, its schema made by a first save.
    std::string peerHome = g_scratch + "/peer";
    Database peerDb;
    if (!db.Run("DROP DATABASE IF EXISTS bench_peer") || !db.Run("CREATE DATABASE bench_peer") ||
        !WriteHome(peerHome, peer) || !peerDb.Open(peer))
        return 1;
    std::vector<Times> first;
    if (!Interleaved(trees + "/t0", false, {peerHome}, &first) || !Fill(peerDb, 1000)) return 1;

    printf("\nOne save into a database of N reports beside one into a database of 1,000 on the same server, "
           "interleaved: median and least of %d (database time: connect, schema check, save); PostgreSQL with "
           "fsync off\n",
           Runs());
    printf("%9s %27s %27s   %s\n", "reports", "default save s: N / 1,000", "every file s: N / 1,000", "machine");
    // BENCH_REPORTS: the largest database (100,000; a smaller figure for a
    // short run).
    const int64_t largest = getenv("BENCH_REPORTS") ? atoll(getenv("BENCH_REPORTS")) : 100000;
    for (int64_t level : {1000, 10000, 100000}) {
        if (level > largest && level > 1000) break;
        if (!Fill(db, level)) return 1;
        std::string load = Load();
        std::vector<Times> small, whole;
        const std::vector<std::string> homes = {g_scratch + "/home0", peerHome};
        if (!Interleaved(trees + "/t0", false, homes, &small) || !Interleaved(trees + "/t0", true, homes, &whole))
            return 1;
        printf("%9lld  %5.3f/%5.3f %5.3f/%5.3f %4.2f  %5.3f/%5.3f %5.3f/%5.3f %4.2f   %s\n",
               static_cast<long long>(db.Number("SELECT COUNT(*) FROM \"VandraReports\"")), small[0].median,
               small[0].least, small[1].median, small[1].least, small[0].median / small[1].median, whole[0].median,
               whole[0].least, whole[1].median, whole[1].least, whole[0].median / whole[1].median, load.c_str());
        fflush(stdout);
    }
    printf("(each cell: median/least of the N-report database, median/least of the 1,000-report one, ratio of the "
           "medians)\n");
    std::filesystem::remove_all(g_scratch);
    return 0;
}
