// The set-up shared by the transmission benchmarks: a program folder with
// the signer stand-in, the ERP database on the embedded engine configured
// for CE, and kNotas contingency notes signed and batched beforehand,
// waiting for transmission ("T"), with a clock whose waits sleep no time.
#pragma once
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "emission/config_ecf.h"
#include "emission/publish/thread_transmissao_nfe_ws.h"
#include "emission/signer/comando_assinador.h"
#include "emission/signer/executar_assinador.h"
#include "emission/flows/internet_conectada.h"
#include "emission/signer/redirected_execute.h"
#include "emission/documents/textos_sefaz.h"
#include "emission/flows/transmitir_xml.h"
#include "emission/xml/gerar_xml_nfe.h"
#include "foundation/database/sql_connection.h"
#include "foundation/database/sql_query.h"
#include "foundation/session/sessao.h"
#include "foundation/util/errors.h"
#include "platform/program_folder.h"
#include "bench_support.h"

namespace bench {

// Joins both parts of a timeval: 2 s and 500000 µs give 2.5.
inline double Segundos(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }
// CPU time (user + system) of this process (RUSAGE_SELF) or of its waited-for
// children (RUSAGE_CHILDREN: the signer's processes).
inline double Cpu(int quem) {
    // getrusage reports totals since the process began, so the cost of a stretch of work is the
    // difference between two readings.
    rusage uso{};
    getrusage(quem, &uso);
    return Segundos(uso.ru_utime) + Segundos(uso.ru_stime);
}
// The colon in the prefix keeps a field from matching a longer name that starts the same way. stol
// skips the padding and stops at the unit: "VmRSS:   20480 kB" gives 20480. A missing field, or a
// file that does not open, gives 0.
inline long StatusKb(const char* campo) {
    std::ifstream status("/proc/self/status");
    std::string linha;
    const std::string prefixo = std::string(campo) + ":";
    while (std::getline(status, linha))
        if (linha.rfind(prefixo, 0) == 0) return std::stol(linha.substr(prefixo.size()));
    return 0;
}
inline long RssKb() { return StatusKb("VmRSS"); }

// Construction builds folders, signer, database, process-wide hooks, notes and settings in that
// order, each step leaning on earlier ones; the destructor undoes the hooks and deletes the
// folder. Since the program folder, session and internet test belong to the whole process, two
// live instances would overwrite each other's.
class AmbienteTransmissao {
public:
    // Note numbers run from 1000 to 1999, one per note.
    static constexpr int kNotas = 1000;

    // The process id in the folder name keeps simultaneous runs apart.
    explicit AmbienteTransmissao(const std::string& nome)
        : raiz_(std::filesystem::temp_directory_path() / (nome + "_" + std::to_string(::getpid()))),
          programa_(raiz_ / "programa"),
          xml_(raiz_ / "xml"),
          banco_(raiz_ / "banco.fdb") {
        namespace fs = std::filesystem;
        using namespace emission;
        // Leftovers under a reused process id must go first: creating the signer's link fails if
        // one is already there.
        fs::remove_all(raiz_);
        fs::create_directories(programa_);
        fs::create_directories(xml_);
        platform::SetProgramFolder(programa_);

        // The stand-in as the program folder's signer, with a throw-away certificate.
        InstalarAssinador(NFCE_SIGNER_STANDIN, programa_ / kProgramaAssinador, raiz_);

        // Also writes its script and log beside the database, so raiz_ must exist by now.
        CriarBanco(banco_);
        foundation::ConnectionParams parametros;
        parametros.database = banco_.string();
        conexao = std::make_unique<foundation::SqlConnection>(parametros);
        conexao->Open();
        // The same CNPJ is built into the access keys in CriarNotas and into the certificate's
        // subject.
        conexao->ExecuteDirect("UPDATE FILIAIS SET ESTADO = 'CE', CGC = '12345678000195' WHERE CODEMPRESA = '01'");
        conexao->ExecuteDirect("UPDATE PARANFCE SET DIRETORIOXML = '" + xml_.string() + "', DIRETORIOXSD = '" +
                               (fs::path(NFCE_SOURCE_DIR) / "data/schemas").string() +
                               "', UFWS = 'CE', TIPOTRANSMISSAO = 'S', CONTINGENCIA = 'N', VERSAOCABECXML = '4.00', "
                               "TEMPOESPERACONTING = 30 WHERE CODEMPRESA = '01'");
        for (const char* tipo : {"2", "3", "6"})
            conexao->ExecuteDirect(std::string("INSERT INTO PARANFCEWS (UFWS, TIPOWS, TIPOAMB, VERSAOXML, URLWS) "
                                               "VALUES ('CE', '") +
                                   tipo + "', '2', '4.00', 'https://sefaz.example/" + tipo + "')");
        // The session gets a raw pointer; this object keeps ownership of the connection.
        foundation::TSessao::getInstancia().setFilialLogada("01", conexao.get());
        // Asking this factory for a connection throws, so the publication thread cannot open one
        // through it.
        GetThreadTransmissaoNFeWSZyn().setFabricaConexao(
            []() -> std::unique_ptr<foundation::SqlConnection> { throw foundation::Erro("sem publicação no benchmark"); });
        DefinirTesteInternet([] { return true; });
        // Both lambdas share this one time point, and the shared_ptr keeps it alive after the
        // constructor returns. A 500 ms wait returns at once but moves agora on by 500 ms, so time
        // limits measured with it still run out.
        auto relogio = std::make_shared<std::chrono::steady_clock::time_point>();
        TempoAssinador tempo;
        tempo.agora = [relogio] { return *relogio; };
        tempo.dormir = [relogio](std::chrono::milliseconds ms) { *relogio += ms; };
        semEspera_ = std::make_unique<ScopedTempoAssinador>(tempo);
        CriarNotas();
        config = CarregarConfigECF(*conexao, ConfiguracaoMonitor{"01", "", 2, 3, ""});
    }

    // The connection closes before the folder holding its database is deleted.
    ~AmbienteTransmissao() {
        emission::DefinirTesteInternet({});
        semEspera_.reset();
        platform::SetProgramFolder({});
        conexao->Close();
        std::filesystem::remove_all(raiz_);
    }

    // Counts the whole table, not just the notes in notas; those start as 'T'.
    int Autorizadas() {
        foundation::SqlQuery q(*conexao, "SELECT COUNT(*) AS N FROM COMPLNFCE WHERE STATUS = 'A'");
        q.Open();
        return static_cast<int>(q.FieldByName("N").AsInt64());
    }

    const std::filesystem::path& Programa() const { return programa_; }
    const std::filesystem::path& Banco() const { return banco_; }

    std::unique_ptr<foundation::SqlConnection> conexao;
    // One entry per note, in creation order: index i holds number 1000 + i.
    std::vector<emission::NotasLote> notas;
    emission::TConfigECF config;

private:
    void CriarNotas() {
        using namespace emission;
        const std::string kUrlQr = "https://www.sefaz.ce.gov.br/nfce/consulta";
        const std::string modelo = Ler(std::filesystem::path(NFCE_SOURCE_DIR) / "tests/fixtures/signer/nfce_65_minima.xml");
        const std::string pasta = xml_.string();
        for (int i = 0; i < kNotas; ++i) {
            const std::string numero = std::to_string(1000 + i);
            // 25 fixed digits, the number padded to 9, then 1 and 8 more make 43; the check digit
            // completes the 44. Number 1000 goes in as 000001000.
            const std::string semDigito =
                "2324011234567800019565001" + std::string(9 - numero.size(), '0') + numero + "9" + "12345678";
            const std::string dv = TClassGerarXmlNfe::DigitoVerificadorChave(semDigito);
            const std::string chave = semDigito + dv;
            std::string nota = modelo;
            // Replaces the first match only. If the template lacks the text, find returns npos and
            // replace throws out_of_range, stopping the set-up.
            auto trocar = [&nota](const std::string& de, const std::string& por) {
                nota.replace(nota.find(de), de.size(), por);
            };
            // Id, number and check digit change together, before signing, so the signed content
            // agrees with the key.
            trocar("NFe23240112345678000195650010000001239123456789", "NFe" + chave);
            trocar("<nNF>123</nNF>", "<nNF>" + numero + "</nNF>");
            trocar("<cDV>9</cDV>", "<cDV>" + dv + "</cDV>");
            Gravar(ArquivoXmlNFCe(pasta, foundation::TIdentidadeNota("01", numero, "1")), nota);
            std::string saida, erro;
            RedirectedExecute(ComandoAssinaNota(pasta, foundation::TIdentidadeNota("01", numero, "1")), saida, erro, "",
                              "N", false, 60000);
            // Signing is judged by its output file: Ler returns an empty string when the file is
            // missing.
            std::string assinada = Ler(ArquivoNFeAssinada(pasta, foundation::TIdentidadeNota("01", numero, "1")));
            if (assinada.empty()) throw std::runtime_error("the stand-in did not sign note " + numero + ": " + saida);
            // The runs of 'a' and 'b' are fixed-length filler, not computed from the note.
            const std::string qr = kUrlQr + "?p=" + chave + "|2|2|15|10.00|" + std::string(56, 'a') + "|1|" +
                                   std::string(40, 'b');
            // The lengths 9 and 8 are those of the two markers, and must change with them.
            assinada.replace(assinada.find("&QR-CODE&"), 9, qr);
            assinada.replace(assinada.find("*URL-QR*"), 8, kUrlQr);
            Gravar(ArquivoNFeAssinada(pasta, foundation::TIdentidadeNota("01", numero, "1")), assinada);
            // The closing tag is added by hand here, after the signed note, to complete the batch.
            const std::string lote = MontarEnviNFe("4.00", 42 + i, true) + assinada + "\r\n</enviNFe>\r\n";
            Gravar(ArquivoLote(pasta, foundation::TIdentidadeNota("01", numero, "1")), lote);
            foundation::SqlQuery q(*conexao,
                                   "INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, STATUS, CHAVEACESSO, "
                                   "NFCEASSINADAXML, XMLLOTE, STATUSCONTINGENCIA) "
                                   "VALUES ('01', :NUM, '01', 'T', :CHAVE, :XML, :LOTE, 'S')");
            q.ParamByName("NUM").SetString(numero);
            q.ParamByName("CHAVE").SetString(chave);
            q.ParamByName("XML").SetBlobText(assinada);
            q.ParamByName("LOTE").SetBlobText(lote);
            q.ExecSQL();
            notas.push_back(NotasLote{{numero}, {"1"}, {chave}});
        }
    }

    // Declaration order matters: raiz_ is initialised first because the other three paths derive
    // from it.
    std::filesystem::path raiz_, programa_, xml_, banco_;
    std::unique_ptr<emission::ScopedTempoAssinador> semEspera_;
};

}  // namespace bench
