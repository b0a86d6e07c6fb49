// Set-up shared by the benchmark programs: files, shell commands, the ERP
// database of db/ on the embedded engine and the signer stand-in as the
// program folder's signer.
#pragma once
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/database/sql_connection.h"
#include "foundation/database/sql_query.h"

namespace bench {

inline std::string Ler(const std::filesystem::path& arquivo) {
    std::ifstream in(arquivo, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void Gravar(const std::filesystem::path& arquivo, const std::string& texto) {
    std::ofstream(arquivo, std::ios::binary) << texto;
}

inline void Sistema(const std::string& comando) {
    if (std::system(comando.c_str()) != 0) throw std::runtime_error("failed: " + comando);
}

// The ERP database of db/ (schema, then sample, each in name order), then
// `sqlExtra` (statements of the benchmark's own rows), created with isql.
inline void CriarBanco(const std::filesystem::path& arquivo, const std::string& sqlExtra = "") {
    namespace fs = std::filesystem;
    const fs::path db = fs::path(NFCE_SOURCE_DIR) / "db";
    std::vector<fs::path> scripts;
    for (const char* sub : {"schema", "sample"}) {
        std::vector<fs::path> parte;
        for (const auto& e : fs::directory_iterator(db / sub))
            if (e.path().extension() == ".sql") parte.push_back(e.path());
        std::sort(parte.begin(), parte.end());
        scripts.insert(scripts.end(), parte.begin(), parte.end());
    }
    std::string texto = "SET SQL DIALECT 1;\nSET BAIL ON;\nSET NAMES UTF8;\nCREATE DATABASE '" + arquivo.string() +
                        "' USER 'SYSDBA' PAGE_SIZE 8192 DEFAULT CHARACTER SET WIN1252;\n";
    for (const auto& s : scripts) texto += Ler(s) + "\nCOMMIT;\n";
    if (!sqlExtra.empty()) texto += sqlExtra + "\nCOMMIT;\n";
    const fs::path script = arquivo.parent_path() / "criar.sql";
    Gravar(script, texto);
    const std::string log = (arquivo.parent_path() / "criar.log").string();
    if (std::system(("isql-fb -q -user SYSDBA -i '" + script.string() + "' >'" + log + "' 2>&1").c_str()) != 0)
        throw std::runtime_error("isql-fb could not create " + arquivo.string() + " (see " + log + ")");
}

// The signer stand-in at `programa` (a link to the built program under the
// signer's name), signing with a throw-away certificate made in `pasta`,
// keeping its state there; no scenario: every note is authorised.
inline void InstalarAssinador(const std::filesystem::path& standin, const std::filesystem::path& programa,
                              const std::filesystem::path& pasta) {
    std::filesystem::create_directories(programa.parent_path());
    std::filesystem::create_symlink(standin, programa);
    Sistema("openssl req -x509 -newkey rsa:2048 -nodes -days 30 -subj '/CN=EMPRESA TESTE LTDA:12345678000195' "
            "-keyout '" + (pasta / "key.pem").string() + "' -out '" + (pasta / "cert.pem").string() +
            "' >/dev/null 2>&1");
    Gravar(programa.parent_path() / "signer-standin.ini",
           "[standin]\ncertificate=" + (pasta / "cert.pem").string() + "\nkey=" + (pasta / "key.pem").string() +
               "\nstate=" + (pasta / "estado").string() + "\n");
}

// The engine's next transaction number: the difference over a run counts
// the transactions it started (a statement outside an explicit transaction
// runs in transactions of its own). One reading starts some itself.
inline int64_t ProximaTransacao(foundation::SqlConnection& conexao) {
    foundation::SqlQuery q(conexao, "SELECT MON$NEXT_TRANSACTION AS N FROM MON$DATABASE");
    q.Open();
    return q.FieldByName("N").AsInt64();
}

}  // namespace bench
