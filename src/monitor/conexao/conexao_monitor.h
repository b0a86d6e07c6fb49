#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/database/sql_connection.h"
#include "foundation/database/sql_query.h"

namespace monitor {

// The monitor's own database connection ("CnQuorvix"), separate from the
// shared connection of the foundation. It is created without a target; the
// first availability test searches the ERP database in three places, in
// this order, and stays with the first that connects:
//   1. "Caminho.Dir" in the current directory: its first line, SYSDBA;
//   2. the alias QUORVIX of the alias file: its first parameter line from
//      position 13 (after "SERVER NAME="), SYSDBA;
//   3. "caminho.ini" of the program folder, [DATABASEESTOQUE] CAMINHO, with
//      USUARIO and SENHA decoded.
// A statement that finds the attachment dropped (server restarted or gone)
// leaves the connection closed, so the next availability test searches
// again instead of trusting a dead link.
class ConexaoMonitor {
public:
    ConexaoMonitor();

    // The connection the monitor works on (and hands to the engine): one
    // object for the program's life, whatever location it points at.
    foundation::SqlConnection& Conexao();
    bool Conectada() const;

    // BancoDisponivel: true at once while connected, else the search.
    bool BancoDisponivel();

    // What the last search tried, one text per location: the location, the
    // database it named and why it did not connect ("Caminho.Dir:
    // /srv/erp.fdb: <the engine's message>"), or why it named none. For
    // the log of a start-up that finds no database.
    const std::vector<std::string>& Tentativas() const { return tentativas_; }

    bool ConectarCaminhoDir();
    bool ConectarAliasBDE();
    bool ConectarCaminhoIni();
    // The alias's first parameter line from 1-based position `inicio`, trimmed.
    static std::string LerAliasBDE(const std::string& alias, int inicio);

    // The database path of the first location whose file gives one, without
    // connecting (the start-up's wait for the server needs to know whether a
    // server is involved at all); empty when none gives a path.
    std::string CaminhoLocalizado() const;

    // The last location's parameters (copied to the branch look-up of the
    // settings dialog, as the alias-based component was).
    const foundation::ConnectionParams& Parametros() const { return params_; }

    // Replaces what happens after a location connected (the opening of the
    // alias-based component); a failure there makes the test false.
    void DefinirAoConectar(std::function<void(const foundation::ConnectionParams&)> acao) {
        aoConectar_ = std::move(acao);
    }

private:
    bool Conectar(const foundation::ConnectionParams& params, const std::string& origem);

    foundation::ConnectionParams params_;  // before conexao_: it is made from them
    std::unique_ptr<foundation::SqlConnection> conexao_;
    std::function<void(const foundation::ConnectionParams&)> aoConectar_;
    std::vector<std::string> tentativas_;
};

// The password of the first two locations.
inline constexpr const char* kSenhaPadraoMonitor = "plovrinte";

// The process's monitor connection (created by CriarConexao at start-up).
ConexaoMonitor& CriarConexao();
ConexaoMonitor& GetConexaoMonitor();
// Drops the process's monitor connection (tests).
void DescartarConexaoMonitor();

// A new closed query on the monitor connection, and its release.
std::unique_ptr<foundation::SqlQuery> CriarQuery();
void LiberarQuery(std::unique_ptr<foundation::SqlQuery>& query);

// True when a Firebird connection string names a server ("host:path",
// "host/port:path") rather than a file for the embedded engine.
bool CaminhoUsaServidor(const std::string& caminho);

}  // namespace monitor
