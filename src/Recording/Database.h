#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// One bound value of a statement's parameter list. Whole numbers, doubles,
// Booleans and texts bind as themselves; anything else (none, or a type the
// store has no binding for) binds SQL NULL.
class SqlValue {
public:
    enum class Kind { Null, Integer, Double, Boolean, Text };

    SqlValue() = default;
    SqlValue(std::nullptr_t) {}
    SqlValue(int v) : kind_(Kind::Integer), integer_(v) {}
    SqlValue(long v) : kind_(Kind::Integer), integer_(v) {}
    SqlValue(long long v) : kind_(Kind::Integer), integer_(v) {}
    SqlValue(double v) : kind_(Kind::Double), double_(v) {}
    SqlValue(bool v) : kind_(Kind::Boolean), integer_(v ? 1 : 0) {}
    SqlValue(const QString& v) : kind_(Kind::Text), text_(v.toUtf8()) {}
    SqlValue(const char* v) : kind_(v ? Kind::Text : Kind::Null), text_(v) {}
    template <typename T>
    SqlValue(const std::optional<T>& v)
    {
        if (v)
            *this = SqlValue(*v);
    }
    // A value of a type the store cannot bind: it binds NULL.
    static SqlValue unsupported() { return {}; }

    Kind kind() const { return kind_; }
    long long integer() const { return integer_; }
    double real() const { return double_; }
    const QByteArray& text() const { return text_; }

private:
    Kind kind_ = Kind::Null;
    long long integer_ = 0;
    double double_ = 0;
    QByteArray text_;
};

using SqlParams = std::vector<SqlValue>;

// Owns a prepared statement and finalizes it when it goes out of scope.
class Statement {
public:
    Statement() = default;
    explicit Statement(sqlite3_stmt* stmt) : stmt_(stmt) {}
    Statement(Statement&& other) noexcept : stmt_(other.stmt_) { other.stmt_ = nullptr; }
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    explicit operator bool() const { return stmt_ != nullptr; }
    sqlite3_stmt* get() const { return stmt_; }

    // Steps once and returns SQLite's result code (SQLITE_ROW, SQLITE_DONE, an
    // error); SQLITE_MISUSE when the statement failed to prepare.
    int step();
    // Steps once; true while a row came back.
    bool next();

    bool isNull(int column) const;
    long long integer(int column) const;
    double real(int column) const;
    QString text(int column) const;
    std::optional<QString> optionalText(int column) const;
    std::optional<double> optionalReal(int column) const;

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// The one connection to the app's SQLite file. Opened once, never closed.
// Everything here runs on the main thread.
class Database {
public:
    // The process-wide instance, opened on first use at path().
    static Database& shared();
    // The data folder, created on first use.
    static QString folder();
    // folder() + "/quorlane.sqlite".
    static QString path();

    // Opens (creating when missing, 0600) the file, switches it to WAL and
    // creates the schema. A file that cannot be opened ends the process with
    // "Cannot open database at <path>".
    explicit Database(const QString& path);
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Prepares a statement and binds the parameters, position i to index
    // i + 1. On failure writes one "SQL error: <message> <sql>" line and
    // returns an empty Statement.
    Statement prepare(const char* sql, const SqlParams& params = {}) const;
    Statement prepare(const QByteArray& sql, const SqlParams& params = {}) const;

    // Runs a script with sqlite3_exec; returns SQLite's result code.
    int exec(const char* sql) const;

    sqlite3* db = nullptr;

    static const char* const schemaScript;
};
