#pragma once
// One ODBC connection (unixODBC) and the kind of database server behind it.
//
// Safety: statements never carry outside values in their text. Values travel
// as bound parameters (ZRK_SqlStatement); the only names that reach SQL text
// are table names that pass IsValidName and are quoted by QuoteName. The
// connection string is built from checked parts only, and neither it nor the
// password is ever reported.
//
// Connections are made ready for many programs writing at once: on
// PostgreSQL the session names its program (application_name) and the
// driver's per-statement savepoints are off where the connection string does
// not choose otherwise (a failed statement ends its whole transaction, which
// every caller rolls back anyway); on SQLite a writer waits for another's
// transaction instead of failing at once. A server that refuses a connection
// because all its connections are taken is asked again with a growing pause
// until VANDRA_DB_CONNECT_WAIT seconds (default 30) have passed; then the
// connection fails, its reason saying so.
//
// Not copyable: the ODBC handles would be freed twice. One thread at a time.
#include "ZRK_Object.h"

#include <cstdint>
#include <string>
#include <vector>

// Kinds of database server; they pick the SQL dialect.
enum : uint32_t {
    ZRK_SQL_SERVER_MSSQL = 0,
    ZRK_SQL_SERVER_MYSQL = 1,
    ZRK_SQL_SERVER_POSTGRESQL = 2,
    ZRK_SQL_SERVER_SQLITE = 3,
    ZRK_SQL_SERVER_OTHER = 4,
};

class ZRK_SqlInterface : public ZRK_Object
{
  public:
    ZRK_SqlInterface();
    ~ZRK_SqlInterface() override;
    ZRK_SqlInterface(const ZRK_SqlInterface&) = delete;
    ZRK_SqlInterface& operator=(const ZRK_SqlInterface&) = delete;

    // dataSource is a data source name ("Reports") or a DSN-less connection
    // string of the administrator's settings ("Driver=SQLite3;Database=/x.db").
    // user and password (may be null or empty) are added as UID and PWD. Any
    // part holding ';', '{' or '}' (and a DSN name holding '=') is refused.
    // 1 when connected; 0 with the reason in errText (errSize bytes; errText may
    // be null). The server type, driver and DBMS texts are set on success.
    virtual int Connect(const char* dataSource, const char* user, const char* password, char* errText,
                        uint32_t errSize);
    void Disconnect();
    int IsConnected() const { return m_dbc != nullptr; }

    // Runs a statement that takes no values (DDL, fixed texts). 1 on success.
    int ExecuteDirect(const char* sql);
    // One transaction: autocommit is off until Commit or Rollback ends it.
    int BeginTransaction();
    int Commit();
    int Rollback();
    int IsInTransaction() const { return m_inTransaction; }

    // 1 when a table of that (valid) name exists, through the ODBC catalogue.
    int IsTableExists(const char* name);
    // The tables whose names begin with prefix (a valid name), through the
    // ODBC catalogue in one call; 0 with the reason in GetLastError.
    int ListTables(const char* prefix, std::vector<std::string>* names);

    // Table names: [A-Za-z_][A-Za-z0-9_]{0,127}.
    static int IsValidName(const char* name);
    // The name quoted for this server ("name", or `name` on MySQL); 0 for an
    // invalid name or one that does not fit.
    int QuoteName(const char* name, char* out, uint32_t size) const;

    // The diagnostics of the last failure (driver texts; never the password).
    const char* GetLastError() const { return m_lastError.c_str(); }
    void SetLastError(const char* text) { m_lastError = text ? text : ""; }
    // Reports the last failure at level 5 when report errors is on.
    void ReportError(const char* operation);

    uint32_t GetServerType() const { return m_serverType; }
    void SetServerType(uint32_t type) { m_serverType = type; }
    const char* GetDriverName() const { return m_driverName; }
    void SetDriverName(const char* text);
    const char* GetDbmsName() const { return m_dbmsName; }
    void SetDbmsName(const char* text);
    const char* GetDbmsVersion() const { return m_dbmsVersion; }
    void SetDbmsVersion(const char* text);
    int GetReportErrors() const { return m_reportErrors; }
    void SetReportErrors(int value) { m_reportErrors = value; }

    // The server type of a DBMS name as SQL_DBMS_NAME gives it.
    static uint32_t ServerTypeOf(const char* dbmsName);
    // Builds the connection string; 0 (and the reason in why) for a refused part.
    static int BuildConnectString(const char* dataSource, const char* user, const char* password, std::string& out,
                                  std::string& why);

    // 1 when a connect failure's text says the server has no connection left.
    static int IsConnectionLimit(const char* error);
    // The seconds a connect waits for a full server (VANDRA_DB_CONNECT_WAIT).
    static uint32_t GetConnectWait();

    // ODBC handles for ZRK_SqlStatement.
    void* GetEnvHandle() const { return m_env; }
    void* GetDbcHandle() const { return m_dbc; }
    // Collects the diagnostics of a handle (type is an ODBC handle type).
    void CollectDiagnostics(int16_t handleType, void* handle);

  private:
    // The tables whose names match an ODBC search pattern; 0 on failure.
    int WalkTables(const char* pattern, std::vector<std::string>* names);
    // One attempt with a finished connection string; 1 connected.
    int ConnectOnce(const std::string& connect);
    // Attempts until connected, refused for good, or the wait is over.
    int ConnectWaiting(const std::string& connect);
    // The session settings of the server kind (see the header comment).
    int PrepareSession();

    void* m_env = nullptr;
    void* m_dbc = nullptr;
    int m_inTransaction = 0;
    uint32_t m_serverType = ZRK_SQL_SERVER_OTHER;
    char m_driverName[260] = "";
    char m_dbmsName[260] = "";
    char m_dbmsVersion[260] = "";
    int m_reportErrors = 1;
    std::string m_lastError;
};
