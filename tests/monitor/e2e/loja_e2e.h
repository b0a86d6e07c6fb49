#pragma once
// A shop on a real Firebird server on loopback for the tests that run the
// monitor program whole: the demo's shop (tools/demo-banco: branch 01 with
// contingency notes generated, signed and batched by the engine) in a
// database served by the test's own server; the program folder with a copy
// of the monitor, its data folder, the signer stand-in authorising every
// note at once, "Caminho.Dir" naming the database through the server,
// "tarvimel.ini" and "ConfigMail.ini" for a loopback SMTP server; the point
// of sale's own connection, which adds new sales in contingency while the
// monitor works. The monitor runs as a process of its own with its timers
// shortened (NFCE_MONITOR_MINUTO_MS).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <pugixml.hpp>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "devices/danfe/pdf_ferramentas.h"
#include "emission/config_ecf.h"
#include "emission/xml/nfce/gerar_xml_nfce.h"
#include "foundation/database/sql_connection.h"
#include "foundation/database/sql_query.h"
#include "foundation/parameters/parametros_bo.h"
#include "foundation/session/sessao.h"
#include "foundation/util/date_time.h"
#include "foundation/util/modulo.h"
#include "monitor/conexao/conexao_monitor.h"
#include "monitor/servidor_firebird.h"
#include "support/signer_standin.h"
#include "support/smtp_test_server.h"
#include "support/temp_dir.h"
#include "support/test_database.h"

extern char** environ;

namespace teste2e {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::WriteFile;

// One note of the branch as the database holds it.
struct NotaBanco {
    std::string numero, status, chave, protocolo, statusProc, email, protXml;
};

// The monitor program started in the program folder; killed (SIGKILL) with
// the object when still running. Without `display` it runs on Qt's
// offscreen platform, with one on that X server. `prefixo` runs it through
// another program (its words first, found on PATH, then the monitor's path).
class ProcessoMonitor {
public:
    ProcessoMonitor(const fs::path& programa, int minutoMs, const std::string& display = "",
                    const std::vector<std::string>& prefixo = {}) {
        const fs::path executavel = programa / "DavavorUVId";
        const std::string saida = (programa / ("monitor-" + std::to_string(++Contador()) + ".out")).string();
        // Everything the child needs is built before fork: after it only
        // async-signal-safe calls.
        std::vector<std::string> ambiente;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string v = *e;
            for (const char* fora : {"QT_QPA_PLATFORM=", "NFCE_MONITOR_MINUTO_MS=", "XDG_CONFIG_HOME=", "LC_ALL=",
                                     "DISPLAY=", "WAYLAND_DISPLAY="})
                if (v.rfind(fora, 0) == 0) goto proxima;
            ambiente.push_back(v);
        proxima:;
        }
        if (display.empty()) {
            ambiente.push_back("QT_QPA_PLATFORM=offscreen");
        } else {
            ambiente.push_back("QT_QPA_PLATFORM=xcb");
            ambiente.push_back("DISPLAY=" + display);
        }
        ambiente.push_back("NFCE_MONITOR_MINUTO_MS=" + std::to_string(minutoMs));
        ambiente.push_back("XDG_CONFIG_HOME=" + (programa / ".config").string());
        ambiente.push_back("LC_ALL=C.UTF-8");
        std::vector<char*> envp;
        for (auto& v : ambiente) envp.push_back(v.data());
        envp.push_back(nullptr);
        std::vector<std::string> palavras = prefixo;
        palavras.push_back(executavel.string());
        if (!prefixo.empty()) palavras[0] = NoPath(palavras[0]);
        std::vector<char*> argv;
        for (auto& p : palavras) argv.push_back(p.data());
        argv.push_back(nullptr);
        const std::string pasta = programa.string();
        pid_ = ::fork();
        if (pid_ == 0) {
            if (::chdir(pasta.c_str()) != 0) ::_exit(126);
            const int fd = ::open(saida.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd >= 0) {
                ::dup2(fd, 1);
                ::dup2(fd, 2);
            }
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        if (pid_ < 0) throw std::runtime_error("fork failed");
    }
    ~ProcessoMonitor() {
        if (Vivo()) Matar();
    }
    ProcessoMonitor(const ProcessoMonitor&) = delete;
    ProcessoMonitor& operator=(const ProcessoMonitor&) = delete;

    pid_t pid() const { return pid_; }
    bool Vivo() {
        if (terminou_) return false;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            terminou_ = true;
            status_ = status;
        }
        return !terminou_;
    }
    // The exit status (waitpid form) once it ended.
    int Status() const { return status_; }
    void Matar(int sinal = SIGKILL) {
        if (terminou_) return;
        ::kill(pid_, sinal);
        ::waitpid(pid_, &status_, 0);
        terminou_ = true;
    }

private:
    // The program of that name in a folder of PATH (the name when none).
    static std::string NoPath(const std::string& nome) {
        const char* path = std::getenv("PATH");
        std::istringstream pastas(path != nullptr ? path : "/usr/bin:/bin");
        for (std::string pasta; std::getline(pastas, pasta, ':');)
            if (!pasta.empty() && ::access((fs::path(pasta) / nome).c_str(), X_OK) == 0)
                return (fs::path(pasta) / nome).string();
        return nome;
    }
    static int& Contador() {
        static int n = 0;
        return n;
    }
    pid_t pid_ = -1;
    bool terminou_ = false;
    int status_ = 0;
};

class LojaE2E {
public:
    static constexpr const char* kFilial = "01";
    static constexpr const char* kVendaModelo = "000310";  // the sale the point of sale copies

    LojaE2E() : assinador_(programa_.path()), smtp_("loja", "segredo", false) {
        namespace fs = std::filesystem;
        const fs::path programa = programa_.path();
        fs::create_directories(xml_);
        // The monitor as the demo installs it: a copy of the program (its
        // folder is the program folder) beside its data folder.
        fs::copy_file(NFCE_MONITOR_PROGRAM, programa / "DavavorUVId");
        fs::create_symlink(fs::path(NFCE_BINARY_DIR) / "data", programa / "data");

        // The demo's shop, made on the database file before the server opens it.
        const fs::path banco = servidor_.pasta() / "ERP.FDB";
        fs::copy_file(db_.path(), banco);
        const int rc = testsupport::RunProgram({NFCE_DEMO_BANCO, programa.string(), banco.string(), xml_.string()},
                                               programa / "demo-banco.log");
        if (rc != 0) throw std::runtime_error("demo-banco failed: " + ReadFile(programa / "demo-banco.log"));
        for (std::istringstream notas(ReadFile(programa / "demo-notas.txt")); notas;) {
            std::string numero, serie, status, chave;
            if (notas >> numero >> serie >> status >> chave) notasDemo_[numero] = status;
        }

        servidor_.Iniciar();
        caminhoBanco_ = servidor_.Caminho(banco);
        pdv_ = std::make_unique<foundation::SqlConnection>(
            foundation::ConnectionParams{caminhoBanco_, "SYSDBA", monitor::kSenhaPadraoMonitor, ""});
        pdv_->Open();
        {
            foundation::SqlQuery q(*pdv_, "SELECT INTERVALO FROM PARANFCE WHERE CODEMPRESA = '01'");
            q.Open();
            intervaloDemo_ = q.FieldByName("INTERVALO").AsString();
        }
        // One timer minute per transmission interval; the stand-in answers at
        // once, in the submission's own answer.
        Executar("UPDATE PARANFCE SET INTERVALO = 1, TIPOTRANSMISSAO = 'S' WHERE CODEMPRESA = '01'");

        WriteFile(programa / "Caminho.Dir", caminhoBanco_ + "\r\n");
        const auto agora = foundation::Clock::Now().GetParts();
        char prazo[32];
        std::snprintf(prazo, sizeof prazo, "%02d/%02d/%04d 23:59:59", agora.day, agora.month, agora.year + 1);
        WriteFile(programa / "tarvimel.ini",
                  std::string("[CONFIG]\r\nFILIAL=01\r\nNDECIMAISVALOR=2\r\nNDECIMAISQUANT=3\r\nTRUNCARRED=T\r\n"
                              "[CERTIF_NFC-E]\r\nCERTIFICADO=nomeCertificado=EMPRESA DEMONSTRACAO LTDA:11222333000181\r\n"
                              "prazoCertificado=") +
                      prazo + "\r\n");
        UsarServidorEmail(smtp_.port());

        // The point of sale's session, for the notes it generates.
        foundation::DefinirCodigoModulo("KDX");
        foundation::TParametrosBO::DestroyInstancia();
        auto& sessao = foundation::GetSessao();
        sessao.setModulo("NFC");
        sessao.links().EmissaoNFCe = true;
        sessao.setFilialLogada(kFilial, pdv_.get());
        emission::ConfiguracaoMonitor monitor;
        monitor.Filial = kFilial;
        config_ = emission::CarregarConfigECF(*pdv_, monitor);
    }
    ~LojaE2E() {
        if (pdv_) pdv_->Close();
        foundation::TParametrosBO::DestroyInstancia();
    }

    const fs::path& Programa() const { return programa_.path(); }
    // Points the monitor's e-mail settings at a server on loopback.
    void UsarServidorEmail(int porta) {
        WriteFile(Programa() / "ConfigMail.ini",
                  "[Email]\r\nOpcaoEnvio=0\r\nNomeEmpresa=EMPRESA DEMONSTRACAO LTDA\r\nDe=nfce@demonstracao.example\r\n"
                  "Servidor_smtp=127.0.0.1\r\nPorta=" +
                      std::to_string(porta) + "\r\nAutenticado=S\r\nUsuario=loja\r\nSenha=segredo\r\nSSL=N\r\n");
    }
    const fs::path& PastaXml() const { return xml_; }
    const testsupport::SignerStandIn& Assinador() const { return assinador_; }
    const testsupport::SmtpTestServer& Smtp() const { return smtp_; }
    // The interval of automatic runs the demo's shop was made with (the
    // shop then runs one every timer minute).
    const std::string& IntervaloDemo() const { return intervaloDemo_; }
    // Number -> status letter of the demo's notes.
    const std::map<std::string, std::string>& NotasDemo() const { return notasDemo_; }
    void Executar(const std::string& sql) { pdv_->ExecuteDirect(sql); }

    // The point of sale closes a sale in contingency: a copy of the model
    // sale under `numero`, generated, signed and batched by the engine,
    // waiting for the monitor with the consumer's address.
    void NovaVenda(const std::string& numero, const std::string& email) {
        CopiarVenda(numero);
        std::vector<std::string> numeros, series, chaves;
        std::string erro;
        emission::TClassGerarXmlNFCe::GerarXMLNFe(*pdv_, numero, kFilial, config_, numeros, series, chaves, false,
                                                  false, erro);
        if (!erro.empty() || chaves.empty()) throw std::runtime_error("note " + numero + ": " + erro);
        foundation::SqlQuery q(*pdv_,
                               "UPDATE COMPLNFCE SET STATUS = 'T', STATUSCONTINGENCIA = 'S', EMAIL = :E "
                               "WHERE CODEMPRESA = '01' AND NUMNFCE = :N AND SERIE = '01'");
        q.ParamByName("E").SetString(email);
        q.ParamByName("N").SetString(numero);
        q.ExecSQL();
    }

    // Every contingency note of the branch, by number.
    std::map<std::string, NotaBanco> Notas() {
        std::map<std::string, NotaBanco> notas;
        foundation::SqlQuery q(*pdv_,
                               "SELECT NUMNFCE, STATUS, CHAVEACESSO, PROTOCOLO, STATUSPROC, EMAIL, PROTNFEASSINADAXML "
                               "FROM COMPLNFCE WHERE CODEMPRESA = '01' AND STATUSCONTINGENCIA = 'S'");
        q.Open();
        for (; !q.Eof(); q.Next()) {
            NotaBanco n;
            n.numero = q.FieldByName("NUMNFCE").AsString();
            n.status = q.FieldByName("STATUS").AsString();
            n.chave = q.FieldByName("CHAVEACESSO").AsString();
            n.protocolo = q.FieldByName("PROTOCOLO").AsString();
            n.statusProc = q.FieldByName("STATUSPROC").AsString();
            n.email = q.FieldByName("EMAIL").AsString();
            n.protXml = q.FieldByName("PROTNFEASSINADAXML").AsString();
            notas[n.numero] = n;
        }
        return notas;
    }
    // The numbers the monitor still has to get authorised.
    std::set<std::string> Aguardando() {
        std::set<std::string> numeros;
        for (const auto& [numero, nota] : Notas())
            if (nota.status == "T") numeros.insert(numero);
        return numeros;
    }

    // SEFAZ's side (the stand-in's store): access key -> its decision.
    std::map<std::string, nlohmann::json> DecisoesSefaz() const {
        std::map<std::string, nlohmann::json> decisoes;
        const fs::path arquivo = assinador_.stateFolder() / "store.json";
        if (!fs::exists(arquivo)) return decisoes;
        const auto store = nlohmann::json::parse(ReadFile(arquivo), nullptr, false);
        if (store.is_discarded() || !store.contains("notes")) return decisoes;
        for (auto it = store["notes"].begin(); it != store["notes"].end(); ++it) decisoes[it.key()] = it.value();
        return decisoes;
    }
    // How many times the stand-in ran each verb for each note number (the
    // number taken from the batch or answer file it was given).
    size_t Execucoes() const {
        std::ifstream in(assinador_.stateFolder() / "invocations.log");
        size_t n = 0;
        for (std::string linha; std::getline(in, linha);) n += !linha.empty();
        return n;
    }
    // Submissions per note number ("envia" with XML_LOTE<n>_<s>.XML).
    std::map<std::string, int> Envios() const {
        std::map<std::string, int> envios;
        for (const auto& run : assinador_.Invocations()) {
            if (run.empty() || run[0] != "envia") continue;
            for (const auto& arg : run) {
                const auto p = arg.find("XML_LOTE");
                if (p == std::string::npos) continue;
                const std::string resto = arg.substr(p + 8);
                ++envios[resto.substr(0, resto.find('_'))];
            }
        }
        return envios;
    }

    // What is wrong with an authorised note's record, "" when nothing: its
    // protocol must be SEFAZ's for its key, and the stored nfeProc a whole
    // document carrying that key and protocol.
    static std::string FaltaNaAutorizada(const NotaBanco& nota, const std::map<std::string, nlohmann::json>& sefaz) {
        if (nota.status != "A") return "status " + nota.status;
        const auto it = sefaz.find(nota.chave);
        if (it == sefaz.end() || !it->second.contains("nProt")) return "SEFAZ does not know key " + nota.chave;
        const std::string nProt = it->second["nProt"].get<std::string>();
        if (nota.protocolo != nProt) return "protocol " + nota.protocolo + " instead of SEFAZ's " + nProt;
        if (nota.statusProc != "100") return "cStat " + nota.statusProc;
        pugi::xml_document doc;
        if (!doc.load_string(nota.protXml.c_str())) return "stored nfeProc does not parse";
        const auto inf = doc.child("nfeProc").child("protNFe").child("infProt");
        if (std::string(inf.child_value("chNFe")) != nota.chave || std::string(inf.child_value("nProt")) != nProt)
            return "stored nfeProc carries another key or protocol";
        if (!doc.child("nfeProc").child("NFe")) return "stored nfeProc without its NFe";
        return "";
    }

    // The consumer e-mails the monitor still owes (its outbox's entries).
    std::vector<std::string> EmailsPendentes() const {
        std::vector<std::string> nomes;
        std::error_code ec;
        for (fs::directory_iterator it(Programa() / "EmailsPendentes", ec), fim; !ec && it != fim; it.increment(ec))
            if (it->path().extension() == ".txt") nomes.push_back(it->path().filename().string());
        std::sort(nomes.begin(), nomes.end());
        return nomes;
    }

    // Every note's consultations of the hour as if the hour had passed; the
    // waiting notes that had used up theirs (five in the hour), which the
    // monitor would have left until the hour's end.
    std::set<std::string> PassarHoraConsultas() {
        std::set<std::string> esgotadas;
        {
            foundation::SqlQuery q(*pdv_,
                                   "SELECT NUMNFCE FROM COMPLNFCE WHERE CODEMPRESA = '01' AND STATUS = 'T' AND "
                                   "CONTACONSULTA >= 5");
            q.Open();
            for (; !q.Eof(); q.Next()) esgotadas.insert(q.FieldByName("NUMNFCE").AsString());
        }
        Executar("UPDATE COMPLNFCE SET DATAHORACONSULTA = DATAHORACONSULTA - 1 WHERE CODEMPRESA = '01' AND "
                 "DATAHORACONSULTA IS NOT NULL");
        return esgotadas;
    }

    // The messages the SMTP server took, by recipient (once at least
    // `minimo` arrived, or after a bound).
    std::map<std::string, int> EmailsRecebidos(size_t minimo = 0) const {
        std::map<std::string, int> porEndereco;
        for (const auto& m : smtp_.Messages(minimo, minimo ? std::chrono::seconds(30) : std::chrono::seconds(0)))
            for (const auto& r : m["rcpt_tos"]) ++porEndereco[r.get<std::string>()];
        return porEndereco;
    }

    // The files of the XML folder whose name starts with one of the prefixes.
    std::vector<std::string> ArquivosXml(const std::vector<std::string>& prefixos) const {
        std::vector<std::string> nomes;
        for (const auto& e : fs::directory_iterator(xml_)) {
            const std::string nome = e.path().filename().string();
            for (const auto& p : prefixos)
                if (nome.rfind(p, 0) == 0) nomes.push_back(nome);
        }
        std::sort(nomes.begin(), nomes.end());
        return nomes;
    }

    // The monitor's log files, joined.
    std::string Log() const {
        std::string texto;
        if (!fs::exists(Programa() / "log")) return texto;
        std::vector<fs::path> arquivos;
        for (const auto& e : fs::recursive_directory_iterator(Programa() / "log"))
            if (e.is_regular_file()) arquivos.push_back(e.path());
        std::sort(arquivos.begin(), arquivos.end());
        for (const auto& a : arquivos) texto += ReadFile(a);
        return texto;
    }

    // Waits until `pronto` holds or the time runs out.
    template <typename F>
    static bool Esperar(F&& pronto, std::chrono::milliseconds limite) {
        const auto fim = std::chrono::steady_clock::now() + limite;
        while (std::chrono::steady_clock::now() < fim) {
            if (pronto()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return pronto();
    }

private:
    // Copies every row of the model sale (sales header and items by NUMNF,
    // order and billing rows by CODPEDIDO) under the new number.
    void CopiarVenda(const std::string& numero) {
        const std::string pedido = std::string(kFilial) + numero;
        const std::string pedidoModelo = std::string(kFilial) + kVendaModelo;
        std::map<std::string, std::vector<std::string>> tabelas;
        {
            foundation::SqlQuery q(*pdv_,
                                   "SELECT TRIM(RF.RDB$RELATION_NAME) AS T, TRIM(RF.RDB$FIELD_NAME) AS C "
                                   "FROM RDB$RELATION_FIELDS RF JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = "
                                   "RF.RDB$RELATION_NAME JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                                   "WHERE R.RDB$SYSTEM_FLAG = 0 AND R.RDB$VIEW_BLR IS NULL AND F.RDB$COMPUTED_BLR IS "
                                   "NULL ORDER BY RF.RDB$RELATION_NAME, RF.RDB$FIELD_POSITION");
            q.Open();
            for (; !q.Eof(); q.Next()) tabelas[q.FieldByName("T").AsString()].push_back(q.FieldByName("C").AsString());
        }
        for (const auto& [tabela, colunas] : tabelas) {
            auto tem = [&colunas](const char* c) { return std::find(colunas.begin(), colunas.end(), c) != colunas.end(); };
            if (!tem("CODEMPRESA") || (!tem("NUMNF") && !tem("CODPEDIDO"))) continue;
            std::string lista, valores;
            for (const auto& c : colunas) {
                lista += (lista.empty() ? "" : ", ") + c;
                valores += valores.empty() ? "" : ", ";
                valores += c == "NUMNF" ? "'" + numero + "'" : c == "CODPEDIDO" ? "'" + pedido + "'" : c;
            }
            const std::string onde = tem("NUMNF") ? "NUMNF = '" + std::string(kVendaModelo) + "'"
                                                  : "CODPEDIDO = '" + pedidoModelo + "'";
            Executar("INSERT INTO " + tabela + " (" + lista + ") SELECT " + valores + " FROM " + tabela +
                     " WHERE CODEMPRESA = '01' AND " + onde);
        }
    }

    testsupport::ProgramFolderGuard programa_;
    testsupport::TempDir raizXml_;
    fs::path xml_ = raizXml_.path() / "xml";
    testsupport::SignerStandIn assinador_;
    testsupport::SmtpTestServer smtp_;
    testsupport::TestDatabase db_;
    testmonitor::ServidorFirebird servidor_;
    std::string caminhoBanco_;
    std::unique_ptr<foundation::SqlConnection> pdv_;
    emission::TConfigECF config_;
    std::map<std::string, std::string> notasDemo_;
    std::string intervaloDemo_;
};

}  // namespace teste2e
