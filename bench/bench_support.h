// Set-up shared by the benchmark programs: files, shell commands, the ERP
// database of db/ on the embedded engine and the signer stand-in as the
// program folder's signer.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "emission/config_ecf.h"
#include "emission/flows/internet_conectada.h"
#include "emission/flows/transmitir_xml.h"
#include "emission/publish/thread_transmissao_nfe_ws.h"
#include "emission/signer/comando_assinador.h"
#include "emission/xml/nfce/gerar_xml_nfce.h"
#include "foundation/util/errors.h"
#include "foundation/database/sql_connection.h"
#include "foundation/database/sql_query.h"
#include "foundation/util/date_time.h"
#include "foundation/logging/logs.h"
#include "foundation/session/sessao.h"
#include "foundation/ui/recording_user_interface.h"
#include "foundation/ui/user_interface.h"
#include "platform/program_folder.h"

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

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
    if (std::system(("isql-fb -q -user SYSDBA -i '" + script.string() + "' >'" + log + "' 2>&1").c_str()) != 0) {
        // The run's folder goes at the end, the log with it: its end goes into the message.
        std::string saida = Ler(log);
        if (saida.size() > 2000) saida = "..." + saida.substr(saida.size() - 2000);
        throw std::runtime_error("isql-fb could not create " + arquivo.string() + ":\n" + saida);
    }
}

// Branch 01 (SP, homologation) emitting NFC-e: the QR version, the state's
// QR, consultation and web-service addresses, the note schema, and the XML
// and schema folders of the benchmark.
inline std::string ParametrosNFCeSP(const std::filesystem::path& pastaXml) {
    std::string sql =
        "INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOSTRING) VALUES ('VERSAOQRCODE', 'S', '2');\n"
        "INSERT INTO PARANFCEWS (UFWS, TIPOWS, TIPOAMB, VERSAOXML, URLWS) VALUES ('SP', 'Q', '2', '4.00', "
        "'https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?');\n"
        "INSERT INTO PARANFCEWS (UFWS, TIPOWS, TIPOAMB, VERSAOXML, URLWS) VALUES ('SP', 'C', '2', '4.00', "
        "'https://www.homologacao.nfce.fazenda.sp.gov.br/consulta');\n"
        "INSERT INTO PARANFCEXSD (TIPOARQUIVO, VERSAOXML, ORDEM, NOMEARQUIVO) VALUES ('NFC', '4.00', 1, "
        "'nfe_v4.00.xsd');\n"
        "UPDATE PARANFCE SET DIRETORIOXML = '" + pastaXml.string() + "/', DIRETORIOXSD = '" +
        (std::filesystem::path(NFCE_SOURCE_DIR) / "data/schemas").string() +
        "', GERARLOG = 'N' WHERE CODEMPRESA = '01';\n";
    for (const char* tipo : {"2", "3", "6"})
        sql += std::string("INSERT INTO PARANFCEWS (UFWS, TIPOWS, TIPOAMB, VERSAOXML, URLWS) VALUES ('SP', '") + tipo +
               "', '2', '4.00', 'https://sefaz.example/SP/" + tipo + "');\n";
    return sql;
}

// A benchmark program's run: set-up, the benchmarks, a failure if anything
// showed a message meanwhile, then the clean-up (program folder, user
// interface, connection, the folder of the run). `Ambiente` holds raiz,
// conexao and ui (a RecordingUserInterface).
template <class Ambiente>
int ExecutarBenchmarks(int argc, char** argv, Ambiente& ambiente, Ambiente*& global, void (*preparar)(Ambiente&)) {
    benchmark::Initialize(&argc, argv);
    int rc = 0;
    try {
        preparar(ambiente);
        global = &ambiente;
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        if (!ambiente.ui->Chamadas().empty()) {
            std::fprintf(stderr, "message during the run: %s\n", ambiente.ui->Chamadas().front().texto.c_str());
            rc = 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        rc = 1;
    }
    foundation::ui::SetUserInterface(nullptr);
    if (ambiente.conexao) ambiente.conexao->Close();
    platform::SetProgramFolder({});
    if (!ambiente.raiz.empty()) std::filesystem::remove_all(ambiente.raiz);
    return rc;
}

// A cash sale of branch 01, series 1, of `itens` items of product 000001
// (1 to 3 units each at 24.90, with `descontoItem` off each item), with its
// order, closing record and NFC-e complement holding the stored key.
inline std::string VendaAmostra(const std::string& numero, int itens, const std::string& chave,
                                double descontoItem = 0) {
    const std::string pedido = "01" + numero;
    double totalNota = 0;
    std::string linhasItens;
    for (int i = 1; i <= itens; ++i) {
        const int quantidade = 1 + (i - 1) % 3;
        char total[32], liquido[32], desconto[32];
        std::snprintf(total, sizeof total, "%.2f", quantidade * 24.90);
        std::snprintf(liquido, sizeof liquido, "%.2f", quantidade * 24.90 - descontoItem);
        std::snprintf(desconto, sizeof desconto, "%.2f", descontoItem);
        totalNota += quantidade * 24.90 - descontoItem;
        linhasItens += "INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, ID_ITEM, CODPROD, CODGRADE, QUANTIDADE, "
                       "PRECOUNIT, DESCONTOVLR, ALIQICM, CODTRIBUT, CFOP, CODCSOSN, UNIDADESAIDA, QTDEUNIDPADRAO, "
                       "TOTPRODUTO, TOTALRATEADO, SEQUENCIA) VALUES ('01', '" + numero + "', '01', " +
                       std::to_string(i) + ", '000001', '', " + std::to_string(quantidade) + ", 24.90, " + desconto +
                       ", 7, '020', '5102', '102', 'UN', " + std::to_string(quantidade) + ", " + total + ", " +
                       liquido + ", " + std::to_string(i) + ");\n";
    }
    char totalTexto[32];
    std::snprintf(totalTexto, sizeof totalTexto, "%.2f", totalNota);
    std::string sql;
    sql += "INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODPEDIDO, TIPOPEDIDO, DT_EMISSAO, CODCLIENTE, CODOPER, "
           "TIPOFRETE, CODTRANSPT, TOTALNF, NOP, NOP2, DATASAIDA, HORASAIDA, MODELO, ENTREGADOMICILIO, "
           "DESCONTOVLR, CANCELADO) VALUES ('01', '" + numero + "', '01', '" + pedido + "', '56', '2024-05-10', "
           "'000001', '001', '9', '', " + totalTexto + ", '5102', '', '2024-05-10', '09:00:00', '65', 'N', 0, "
           "'N');\n";
    sql += "INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, DT_PEDIDO, VLRACRESCIMO, "
           "DESCCREDITO) VALUES ('01', '56', '" + pedido + "', '000001', '2024-05-10', 0, 0);\n";
    sql += "INSERT INTO ENCEFAT (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, DT_MOVIMENTO, VLRDINHEIRO, VLRTROCO, "
           "VLRCARTAO) VALUES ('01', '56', '" + pedido + "', '000001', '2024-05-10', " + totalTexto + ", 0, 0);\n";
    sql += "INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, STATUS, CHAVEACESSO) VALUES ('01', '" + numero +
           "', '01', 'I', '" + chave + "');\n";
    return sql + linhasItens;
}

// Opens the shop's database as the monitor does for branch 01: the
// connection, the user-interaction seam, the NFC-e session, the NFC-e
// settings and the NFC-e log.
inline emission::TConfigECF AbrirLoja(const std::filesystem::path& banco,
                                      std::unique_ptr<foundation::SqlConnection>& conexao,
                                      std::shared_ptr<foundation::ui::UserInterface> ui) {
    foundation::ConnectionParams parametros;
    parametros.database = banco.string();
    conexao = std::make_unique<foundation::SqlConnection>(parametros);
    conexao->Open();
    foundation::ui::SetUserInterface(std::move(ui));
    foundation::GetSessao().setModulo("NFC");
    foundation::GetSessao().links().EmissaoNFCe = true;
    foundation::GetSessao().setFilialLogada("01", conexao.get());
    emission::ConfiguracaoMonitor monitor;
    monitor.Filial = "01";
    emission::TConfigECF config = emission::CarregarConfigECF(*conexao, monitor);
    foundation::IniciarLog("NFCe", "N");
    return config;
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

// A benchmark's shop: the run's folder, its XML folder, the connection,
// the NFC-e settings and the user interface that records what is shown.
struct AmbienteLoja {
    std::filesystem::path raiz, pastaXml;
    std::unique_ptr<foundation::SqlConnection> conexao;
    emission::TConfigECF config;
    std::shared_ptr<foundation::ui::RecordingUserInterface> ui =
        std::make_shared<foundation::ui::RecordingUserInterface>();
};

// A run's folder (/tmp/<prefixo>-XXXXXX) as `a.raiz`, its XML folder as
// `a.pastaXml`, and the program folder inside it, made the process's, with
// the signer stand-in `standin` as its signer and in data/, where the
// support-file installer takes it from. Returns the program folder.
template <class Ambiente>
std::filesystem::path PrepararPastas(Ambiente& a, const std::string& prefixo, const std::filesystem::path& standin) {
    namespace fs = std::filesystem;
    std::string modelo = "/tmp/" + prefixo + "-XXXXXX";
    if (!::mkdtemp(modelo.data())) throw std::runtime_error("mkdtemp");
    a.raiz = modelo;
    a.pastaXml = a.raiz / "xml";
    const fs::path programa = a.raiz / "programa";
    fs::create_directories(a.pastaXml);
    fs::create_directories(programa / "data");
    platform::SetProgramFolder(programa);
    InstalarAssinador(standin, programa / emission::kProgramaAssinador, a.raiz);
    fs::create_symlink(standin, programa / "data" / emission::kProgramaAssinador);
    return programa;
}

// The DANFE drawn as after an authorisation: e-mail configured (so the
// DANFE is exported to PDF), the internet taken as connected, and no
// publication thread reaching a database.
inline void PrepararDanfe(const std::filesystem::path& programa) {
    Gravar(programa / "ConfigMail.ini", "[Email]\r\nSMTP=localhost\r\n");
    emission::DefinirTesteInternet([] { return true; });
    emission::GetThreadTransmissaoNFeWSZyn().setFabricaConexao(
        []() -> std::unique_ptr<foundation::SqlConnection> { throw foundation::Erro("sem banco no benchmark"); });
}

// The stored sale `numero` of branch 01 through the whole road: generated,
// signed and transmitted; it must end authorised.
inline void AutorizarVenda(foundation::SqlConnection& conexao, const std::string& numero,
                           emission::TConfigECF& config) {
    std::vector<std::string> numeros, series, chaves;
    std::string erro;
    emission::TClassGerarXmlNFCe::GerarXMLNFe(conexao, numero, "01", config, numeros, series, chaves, false, false,
                                              erro);
    if (!erro.empty()) throw std::runtime_error("GerarXMLNFe " + numero + ": " + erro);
    erro = emission::FTransmitirXML(conexao, "01", emission::NotasLote{numeros, series, chaves}, config);
    if (!erro.empty()) throw std::runtime_error("FTransmitirXML " + numero + ": " + erro);
}

// Statements a connection has prepared and run so far. The connection of
// an older source tree (scripts/bench-geracao's before column) counts
// none: zeros.
struct Instrucoes {
    uint64_t preparadas = 0;
    uint64_t executadas = 0;
};
template <class Conexao>
Instrucoes ContarInstrucoes(const Conexao& conexao) {
    if constexpr (requires { conexao.Counts(); }) {
        const auto n = conexao.Counts();
        return {n.prepared, n.executed};
    } else {
        return {};
    }
}

// Resident memory of this process in megabytes.
inline double ResidenteMB() {
    std::ifstream status("/proc/self/status");
    std::string linha;
    while (std::getline(status, linha))
        if (linha.rfind("VmRSS:", 0) == 0) return std::stod(linha.substr(6)) / 1024.0;
    return 0;
}

// A signed note's XML of about 6 KB.
inline std::string XmlAssinado(int n) {
    std::string xml = "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe Id=\"NFe" + std::to_string(n) +
                      "\" versao=\"4.00\">";
    for (int item = 1; xml.size() < 6000; ++item)
        xml += "<det nItem=\"" + std::to_string(item) + "\"><prod><cProd>" + std::to_string(7890000 + item) +
               "</cProd><xProd>PRODUTO DE TESTE " + std::to_string(item) +
               "</xProd><vProd>12.50</vProd></prod><imposto/></det>";
    return xml + "</infNFe></NFe>";
}

// `quantidade` contingency notes of `filial` for the monitor's list, each
// with its sale and its signed XML, one in ten rejected with an item named
// in SEFAZ's answer; with the branch's PARANFCE row.
inline void InserirNotasContingencia(foundation::SqlConnection& conexao, const std::string& filial, int quantidade) {
    conexao.ExecuteDirect("INSERT INTO PARANFCE (CODEMPRESA, CONTINGENCIA, PERMITECONTINGENCIA, INTERVALO) "
                          "VALUES ('" + filial + "', 'S', 1, 30)");
    conexao.StartTransaction();
    foundation::SqlQuery venda(conexao, "INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODPEDIDO, DT_EMISSAO, "
                                        "HORASAIDA, CANCELADO) VALUES (:E, :N, '01', :N, :D, :H, 'N')");
    foundation::SqlQuery nota(conexao,
                              "INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, STATUS, STATUSCONTINGENCIA, "
                              "CHAVEACESSO, CHAVEACESSOORIGINAL, ULTIMATRANSMISSAO, ULTIMORETORNOSEFAZ, STATUSPROC, "
                              "NFCEASSINADAXML, XMLLOTE) VALUES (:E, :N, '01', :S, 'S', :C, :C, :U, :R, :P, :X, :X)");
    const foundation::DateTime inicio = foundation::DateTime::FromParts(2026, 12, 1, 8, 0);
    for (int n = 1; n <= quantidade; ++n) {
        const foundation::DateTime emissao = inicio.AddMinutes(n);
        const std::string numero = std::to_string(n);
        venda.ParamByName("E").SetString(filial);
        venda.ParamByName("N").SetString(numero);
        venda.ParamByName("D").SetDateTime(emissao.DateOnly());
        venda.ParamByName("H").SetString(std::to_string(emissao.Hour()) + ":" + std::to_string(emissao.Minute()));
        venda.ExecSQL();
        const bool rejeitada = n % 10 == 0;
        nota.ParamByName("E").SetString(filial);
        nota.ParamByName("N").SetString(numero);
        nota.ParamByName("S").SetString(rejeitada ? "R" : "T");
        nota.ParamByName("C").SetString(std::string(44 - numero.size(), '3') + numero);
        nota.ParamByName("U").SetDateTime(emissao.AddMinutes(5));
        nota.ParamByName("R").SetString(rejeitada ? "Rejeição: 778 - Informado NCM inexistente - [nItem:3]"
                                                  : "Não foi possível conectar-se ao servidor remoto");
        nota.ParamByName("P").SetString(rejeitada ? "778" : "");
        nota.ParamByName("X").SetBlobText(XmlAssinado(n));
        nota.ExecSQL();
    }
    conexao.Commit();
}

// Runs `trabalho` in a child process and waits for it: the memory it takes
// (the engine's, writing many rows) is not counted in this one's.
template <class Trabalho>
void EmProcessoFilho(Trabalho&& trabalho) {
    const pid_t filho = ::fork();
    if (filho < 0) throw std::runtime_error("fork failed");
    if (filho == 0) {
        int codigo = 0;
        try {
            trabalho();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            codigo = 1;
        }
        std::fflush(nullptr);
        ::_exit(codigo);
    }
    int estado = 0;
    if (::waitpid(filho, &estado, 0) != filho || !WIFEXITED(estado) || WEXITSTATUS(estado) != 0)
        throw std::runtime_error("the child process failed");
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
