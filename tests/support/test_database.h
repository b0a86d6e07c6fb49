#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace testsupport {

// A fresh ERP database file (dialect 1, WIN1252) on the embedded Firebird
// engine, removed with the object. The file is a copy of a template that
// is built once per build tree from the SQL files of db/ and rebuilt only
// when those files change, so a database per test stays cheap.
class TestDatabase {
public:
    // The current ERP schema with the sample data: db/schema/*.sql, then db/sample/*.sql.
    TestDatabase();
    // Another template, built from the given files (paths relative to db/), in order.
    // `charset` "NONE": the database an older ERP installation has, declared
    // NONE, its texts stored in Windows-1252 as the ERP's program writes them.
    TestDatabase(const std::string& template_name, const std::vector<std::string>& sql_files,
                 const std::string& charset = "WIN1252");

    const std::filesystem::path& path() const { return path_; }
    std::string user() const { return "SYSDBA"; }
    std::string password() const { return "masterkey"; }

    // Runs SQL text through isql on this database (set-up of unusual rows).
    void ExecuteScript(const std::string& sql) const;

private:
    TempDir dir_;
    std::filesystem::path path_;
};

// The files of db/schema and db/sample, in name order (relative to db/).
std::vector<std::string> DefaultSqlFiles();

// Makes sure the template exists and is current; returns its path.
// The Locked form expects the caller to hold the template's lock.
std::filesystem::path EnsureTemplateLocked(const std::string& key, const std::vector<std::string>& sql_files,
                                           const std::string& charset = "WIN1252");
std::filesystem::path EnsureTemplate(const std::string& template_name,
                                     const std::vector<std::string>& sql_files);

}  // namespace testsupport
