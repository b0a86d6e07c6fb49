#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/database/sql_connection.h"

namespace foundation {

// Where the ERP database is and as whom to open it, and the connections
// of the process.
//
// The settings come from these sources, each one present overwriting what
// the earlier ones gave (carregarConfiguracao):
//   1. the environment: CAMINHOBANCOQUORVIX, USUARIOBANCOQUORVIX and
//      SENHABANCOQUORVIX, taken only when all three are set;
//   2. "Caminho.ini" of the program folder, section DATABASENF (or
//      DATABASEESTOQUE when DATABASENF gives nothing), user and password
//      scrambled;
//   3. otherwise "Caminho.Dir": its first line is the path, user SYSDBA
//      with the default password;
//   4. otherwise, when nothing was found yet, the alias QUORVIX (below);
//   5. "Quorvix.ini" [Conexao] Usuario/Senha, scrambled;
//   6. "QuorvixCheckout.ini" [CONEXAO] Caminho/Usuario/Senha, the password
//      in the 3-digit code.
// Files are found in the program folder without regard to case.
//
// The alias registry (what the BDE session gives on Windows) is an ini file
// "bde_aliases.ini", looked for in the program folder and then in /etc: a
// section per alias holding its parameter lines, the first of which names
// the database, as in
//     [QUORVIX]
//     SERVER NAME=localhost:/var/lib/firebird/erp/ERP.FDB
//     USER NAME=SYSDBA
// The text after the first "=" of the first line is the path.
//
// Connections: getConexaoBanco gives the calling thread's shared connection
// (made on its first request, opened again when found closed, kept until
// the thread ends; the main thread's is the program's shared connection).
// A thread never receives another thread's connection. novaConexaoBanco
// gives a connection that the caller owns.
class TConexao {
public:
    static TConexao& getInstancia();

    SqlConnection& getConexaoBanco();
    std::unique_ptr<SqlConnection> novaConexaoBanco();
    void carregarConfiguracao();

    // The settings the last carregarConfiguracao resolved.
    std::string caminhoBanco() const;
    std::string usuario() const;
    std::string senha() const;

    // The folder searched for the alias file after the program folder ("/etc").
    static void SetPastaAliasSistema(const std::filesystem::path& pasta);
    // Drops the calling thread's shared connection (tests).
    static void DescartarConexaoDaThreadParaTestes();

private:
    TConexao() = default;
    void AbrirOuFalhar(SqlConnection& conexao);

    mutable std::mutex mutex_;
    std::string caminho_;
    std::string usuario_;
    std::string senha_;
};

TConexao& GetConexao();

// The database fields of the point-of-sale configuration object
// (ConfiguracaoPDV of the device layer), from which the point-of-sale
// worker threads make their connections.
struct ConfiguracaoPDVBanco {
    std::string caminho;
    std::string usuario;
    std::string senha;
};

// Registered by the device layer; nothing in the monitor registers it.
void SetFonteConfiguracaoPDV(std::function<const ConfiguracaoPDVBanco*()> fonte);
// What CriarConexaoThread does when it cannot connect: show the message
// (kind information, OK button) and ask the application to end. The program
// registers it; without it the message is written to the file log.
void SetFalhaConexaoThread(std::function<void(const std::string& mensagem)> tratar);

// A new connection for a point-of-sale worker thread ("CnThreadTrans",
// "CnThreadCons"), with the database, user and password of the
// point-of-sale configuration; connected at once. When connecting fails
// the failure handler runs and the connection comes back unconnected.
std::unique_ptr<SqlConnection> CriarConexaoThread(const std::string& nome);

// The parameter lines of an alias in the alias file (trimmed, comments
// left out; the first names the database, "SERVER NAME=..."); empty when
// the file or the alias is missing.
std::vector<std::string> ParametrosDoAlias(const std::string& alias);

}  // namespace foundation
