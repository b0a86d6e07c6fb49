#include "monitor/transmissao/transmissao_notas.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>

#include "devices/nfce/controle_nfce.h"
#include "emission/control/consumo_indevido_bo.h"
#include "emission/flows/consultar_nfce.h"
#include "emission/signer/comando_assinador.h"
#include "emission/signer/executar_assinador.h"
#include "emission/documents/esefaz.h"
#include "emission/flows/transmitir_xml.h"
#include "emission/xml/relogio_filial.h"
#include "foundation/database/sql_connection.h"
#include "foundation/database/sql_query.h"
#include "foundation/erp/email_devido_nota.h"
#include "foundation/logging/logs.h"
#include "foundation/ui/user_interface.h"
#include "foundation/util/date_format.h"
#include "foundation/util/date_time.h"
#include "foundation/util/errors.h"
#include "foundation/util/funcoes.h"
#include "foundation/util/ini_file.h"
#include "foundation/util/paths.h"
#include "foundation/util/texto.h"
#include "monitor/alertas/alertas_monitor.h"
#include "monitor/conexao/conexao_monitor.h"
#include "monitor/lista/nota_contingencia.h"
#include "monitor/configuracao/param_monitor.h"
#include "monitor/contingencia/funcoes_contingencia.h"
#include "monitor/operacao_em_curso.h"
#include "monitor/temporizadores/atividade.h"
#include "monitor/transmissao/caixa_saida_email.h"
#include "monitor/transmissao/execucao_desatendida.h"

namespace fs = std::filesystem;
using foundation::ui::GetUserInterface;
using foundation::ui::TipoMensagem;

namespace monitor {

namespace {

constexpr const char* kRemetente = "TFTarvimel";

// The engine compares the text blob with '' as it compares texts, blanks
// at the end not counting: a blob of blanks reads "N", as NULL and empty do.
// Only this note's blob is opened.
constexpr const char* kSqlNFCeAssinada =
    "SELECT IIF(NFCEASSINADAXML <> '', 'S', 'N') AS NFCEASSINADA FROM COMPLNFCE WHERE CODEMPRESA = :PCODEMPRESA "
    "AND NUMNFCE = :PNUMNFCE AND SERIE = :PSERIE";

FabricaDispositivo& Fabrica() {
    static FabricaDispositivo fabrica;
    return fabrica;
}

// The NFC-e device object of the run, given the monitor's connection and
// ConfigNFCe: the DANFE renders only its PDF (every flag off).
class DispositivoControleNFCe : public DispositivoTransmissao {
public:
    DispositivoControleNFCe() { controle_.ConfigurarConexao(&GetConexaoMonitor().Conexao(), &ConfigNFCe()); }
    bool EnvioEmailConfigurado() override { return devices::TControleNFCe::EnvioEmailConfigurado(); }
    bool EmailValido(const std::string& endereco) override { return devices::TControleNFCe::EmailValido(endereco); }
    void ImprimirDanfe(foundation::SqlConnection& conexao, const foundation::TIdentidadeNota& nota,
                       const std::string& codPedido) override {
        controle_.ImprimirDanfe(conexao, nota, codPedido, false, false, false, false, false);
    }
    bool EnviarEmailNFCeConsumidor(foundation::SqlConnection& conexao, const foundation::TIdentidadeNota& nota,
                                   const std::string& arquivoXml) override {
        return controle_.EnviarEmailNFCeConsumidor(conexao, nota, arquivoXml, false, false);
    }
    std::string RecusaUltimoEmail() override { return controle_.RecusaUltimoEmail(); }
    std::string RecusaConfiguracaoUltimoEmail() override { return controle_.RecusaConfiguracaoUltimoEmail(); }
    std::string AssinaturaRecusaUltimoEmail() override { return controle_.AssinaturaRecusaUltimoEmail(); }
    void EnviarEmailDenegacao(foundation::SqlConnection& conexao, const foundation::TIdentidadeNota& nota) override {
        controle_.EnviarEmailDenegacao(conexao, nota);
    }

private:
    devices::TControleNFCe controle_;
};

MedidorMotor& Medidor() {
    static MedidorMotor medidor;
    return medidor;
}

// One call into the engine, for the benchmark's measure.
class ChamadaMotor {
public:
    ChamadaMotor() {
        if (Medidor()) Medidor()(true);
    }
    ~ChamadaMotor() {
        if (Medidor()) Medidor()(false);
    }
    ChamadaMotor(const ChamadaMotor&) = delete;
    ChamadaMotor& operator=(const ChamadaMotor&) = delete;
};

std::string Maiusculas(std::string t) { return foundation::UpperCase(t); }

// Text of a blob column of the note's COMPLNFCE row ("" without a row).
bool LerColunas(const foundation::TIdentidadeNota& nota, const std::string& colunas,
                std::unique_ptr<foundation::SqlQuery>& query) {
    query = CriarQuery();
    query->SetSQL("Select " + colunas +
                  " From ComplNFCE Where CodEmpresa = :PCodEmpresa And NumNfCE = :PNumNF And Serie = :PSerie");
    nota.Vincular(*query, "PCodEmpresa", "PNumNF", "PSerie");
    query->Open();
    return !query->Eof();
}

// Removes a working file this process wrote at or after `desde` and has
// read; a file of that name older than that is someone else's.
void ApagarGravadoDesde(const std::string& caminho, fs::file_time_type desde) {
    std::error_code ec;
    const auto quando = fs::last_write_time(caminho, ec);
    if (!ec && quando >= desde) fs::remove(caminho, ec);
}

// The file clock now, a little back: a file written from here on is newer
// even on file systems that keep coarse times.
fs::file_time_type Desde() { return fs::file_time_type::clock::now() - std::chrono::seconds(2); }

void GravarTexto(const std::string& caminho, const std::string& texto) {
    std::ofstream out(caminho, std::ios::binary | std::ios::trunc);
    out << texto << "\r\n";
    out.close();
    if (!out) throw foundation::Erro("Não foi possível gravar o arquivo " + caminho);
}

// A time this machine stored (SEFAZ's block, a note's consultations), shown
// on the branch's clock as the list shows the notes' times.
std::string TextoNaFilial(const foundation::DateTime& local) {
    return foundation::DateTimeToStr(
        emission::RelogioFilial::DaFilial(GetConexaoMonitor().Conexao(), ParamMonitor().Filial).DaMaquina(local));
}

}  // namespace

LinhaNota LinhaDaNota(const TNotaContingencia& nota) {
    LinhaNota linha;
    linha.Nota = nota.Nota();
    linha.Status = nota.Status();
    linha.MARCADOR = nota.MARCADOR();
    linha.IndStatus = nota.IndStatus();
    linha.ChaveAcesso = nota.ChaveAcesso();
    linha.CodPedido = nota.CodPedido();
    linha.ChaveAcessoOriginal = nota.ChaveAcessoOriginal();
    return linha;
}

void DefinirFabricaDispositivo(FabricaDispositivo fabrica) { Fabrica() = std::move(fabrica); }

void DefinirMedidorMotor(MedidorMotor medidor) { Medidor() = std::move(medidor); }

std::unique_ptr<DispositivoTransmissao> CriarDispositivoTransmissao() {
    if (Fabrica()) return Fabrica()();
    return std::make_unique<DispositivoControleNFCe>();
}

TransmissaoNotas::TransmissaoNotas(JanelaTransmissao& janela, EstadoMonitor& estado) : janela_(janela), estado_(estado) {}

std::string TransmissaoNotas::ArquivoXML(const std::string& prefixo, const foundation::TIdentidadeNota& nota,
                                         const std::string& extensao) const {
    return foundation::JoinPath(estado_.FDiretorioXML, nota.NomeArquivo(prefixo, extensao));
}

void TransmissaoNotas::VerificarValidadeCertificado() {
    const std::string texto =
        foundation::TMemIniFile(ArquivoIniMonitor()).ReadString("CERTIF_NFC-E", "PRAZOCERTIFICADO", "");
    // The whole value is read ("d/m/y h:n:s" as the signer writes it):
    // anything left over makes it unreadable, never a date taken in part.
    const auto lido = foundation::TryStrToDateTime(foundation::Trim(texto));
    if (!lido) throw foundation::Erro(kCertificadoIlegivel);
    const auto prazo = *lido;
    const auto agora = foundation::Clock::Now();
    if (agora.Ticks() / 1000 > prazo.Ticks() / 1000)
        throw foundation::Erro(
            "Prazo de validade do certificado digital expirou.\nO sistema não pode transmitir com certificado digital "
            "expirado.\n\nPrazo de validade do certificado digital: " +
            texto + ".");
}

bool TransmissaoNotas::GravarArquivosXML(const foundation::TIdentidadeNota& nota, std::string* motivo) {
    std::string porque;
    bool gravou = false;
    if (foundation::Trim(estado_.FDiretorioXML).empty()) {
        porque = "a pasta dos arquivos XML não está configurada.";
    } else {
        porque = "sem XML assinado ou de lote.";
        std::string falha;
        try {
            // Read, and the query let go, before a file is written or the
            // user is asked: no snapshot of the run stays open meanwhile.
            std::string assinada, lote;
            std::unique_ptr<foundation::SqlQuery> query;
            try {
                if (LerColunas(nota, "NFCEAssinadaXML, XMLLOTE, ProtNFEAssinadaXML", query)) {
                    assinada = query->FieldByName("NFCEAssinadaXML").AsString();
                    lote = query->FieldByName("XMLLOTE").AsString();
                }
            } catch (...) {
                LiberarQuery(query);
                throw;
            }
            LiberarQuery(query);
            if (!assinada.empty() && !lote.empty()) {
                GravarTexto(ArquivoXML("NFE_ASSINADA", nota, ".XML"), assinada);
                GravarTexto(ArquivoXML("XML_LOTE", nota, ".XML"), lote);
                gravou = true;
            }
        } catch (const std::exception& e) {
            falha = e.what();
        }
        if (!falha.empty()) {
            GetUserInterface()->ShowMessage(falha, TipoMensagem::Alerta, foundation::ui::BotoesMensagem::Ok);
            porque = falha;
        }
    }
    if (motivo) *motivo = gravou ? std::string() : porque;
    return gravou;
}

std::string TransmissaoNotas::GravarXMLNFCeProtocolado(const foundation::TIdentidadeNota& nota) {
    std::unique_ptr<foundation::SqlQuery> query;
    std::string caminho;
    try {
        if (LerColunas(nota, "ProtNFEAssinadaXML", query)) {
            const std::string xml = query->FieldByName("ProtNFEAssinadaXML").AsString();
            if (!xml.empty()) {
                caminho = ArquivoXML("XML_NFCE_", nota, ".XML");
                GravarTexto(caminho, xml);
            }
        }
    } catch (const std::exception&) {
        caminho.clear();
    }
    LiberarQuery(query);
    return caminho;
}

std::string TransmissaoNotas::BuscarEmailConsumidor(const foundation::TIdentidadeNota& nota) {
    std::unique_ptr<foundation::SqlQuery> query;
    std::string email;
    if (LerColunas(nota, "Email", query)) email = query->FieldByName("Email").AsString();
    LiberarQuery(query);
    return email;
}

std::string TransmissaoNotas::NFCeAssinada(foundation::SqlConnection& conexao, const foundation::TIdentidadeNota& nota) {
    // Within a run's unit of work the statement is prepared once for all its notes.
    foundation::SqlQuery query(conexao, kSqlNFCeAssinada);
    nota.Vincular(query, "PCODEMPRESA", "PNUMNFCE", "PSERIE");
    query.Open();
    const std::string assinada = query.Eof() ? std::string("N") : query.FieldByName("NFCEASSINADA").AsString();
    query.Close();
    return assinada;
}

void TransmissaoNotas::ApagarArquivosEnvio(const std::string& caminho) {
    std::error_code ec;
    if (!caminho.empty() && fs::exists(caminho, ec)) fs::remove(caminho, ec);
}

bool TransmissaoNotas::PassaFiltro(const LinhaNota& linha, bool somenteMarcadas, bool manual) {
    if (somenteMarcadas && linha.MARCADOR != "S") return false;
    if (linha.IndStatus == "D") return false;
    if (!manual && UltimoStatusImpedeEnvio(ultimasRejeicoes_.Da(linha.Nota))) return false;
    return true;
}

void TransmissaoNotas::TransmitirNotas(bool somenteMarcadas, bool manual, ExecucaoDesatendida* desatendida) {
    if (estado_.Ocupado()) return;  // one operation at a time: never a run over another
    if (estado_.FEncerrando) return;
    // Nobody answers the dialogs of an automatic run: what it would show
    // goes to the log, the alerts list and the tray notice, and the timer
    // goes on. A manual run shows them to the user who asked for it.
    std::optional<ExecucaoDesatendida> propria;
    if (!manual && !desatendida) desatendida = &propria.emplace(janela_);
    if (manual) desatendida = nullptr;
    // An automatic run that may not transmit (transmission forbidden, the
    // certificate expired) still sends what earlier runs owe: the e-mails
    // of authorised notes need neither the certificate nor SEFAZ.
    bool somenteEmails = false;
    if (!TransmissaoPermitida()) {
        if (manual) return;
        somenteEmails = true;
    }
    if (!ConfigNFCeCarregada()) CarregarConfigNFCe();
    if (!ConfigNFCeCarregada()) {
        foundation::GetLogArquivo().Erro(kRemetente, MensagemSemParaNFCe(ParamMonitor().Filial));
        foundation::GetLog().Erro(kRemetente, MensagemSemParaNFCe(ParamMonitor().Filial));
        GetUserInterface()->ShowMessage(MensagemSemParaNFCe(ParamMonitor().Filial), TipoMensagem::Alerta,
                                        foundation::ui::BotoesMensagem::Ok);
        return;
    }
    if (!somenteEmails) {
        try {
            VerificarValidadeCertificado();
        } catch (const std::exception& e) {
            foundation::GetLog().Erro(kRemetente, e.what());
            // The alert e-mail first (nothing when alerts are off): on an
            // unattended machine it is what tells the shop, and it must not
            // wait for anyone to close a dialog.
            {
                OperacaoEmCurso operacao(estado_, OperacaoMonitor::EmailAlerta, &janela_);
                EnviarEmailCertificadoMonitor(e.what());
            }
            GetUserInterface()->ShowMessage(e.what(), TipoMensagem::Alerta, foundation::ui::BotoesMensagem::Ok);
            if (manual) return;
            somenteEmails = true;
        }
    }
    Executar(somenteMarcadas, manual, somenteEmails, desatendida);
}

void TransmissaoNotas::EnviarEmailsDevidos(ExecucaoDesatendida* desatendida) {
    if (estado_.Ocupado() || estado_.FEncerrando) return;
    std::optional<ExecucaoDesatendida> propria;
    if (!desatendida) desatendida = &propria.emplace(janela_);
    if (!ConfigNFCeCarregada()) CarregarConfigNFCe();
    if (!ConfigNFCeCarregada()) return;  // the tick's run tells it
    Executar(false, false, true, desatendida);
}

void TransmissaoNotas::Executar(bool somenteMarcadas, bool manual, bool somenteEmails,
                                ExecucaoDesatendida* desatendida) {
    // The run works on the list as it stands now: a reload during the run
    // does not change what it walks.
    const std::vector<LinhaNota> linhas = somenteEmails ? std::vector<LinhaNota>() : janela_.LinhasNotas();
    ReceberEmailsDevidosDoBanco();
    // With nothing waiting a run still sends the e-mails earlier runs owe.
    if (linhas.empty() && CaixaSaidaEmail::Pendentes().empty()) return;

    auto dispositivo = CriarDispositivoTransmissao();
    bool falhou = false, completa = false;
    std::string aviso;  // why a manual run stopped, shown once it has ended
    {
        OperacaoEmCurso operacao(estado_, OperacaoMonitor::Transmissao, &janela_);
        if (!operacao.Iniciada()) return;
        estado_.FDiretorioXML = BuscarDiretorioXML(ParamMonitor().Filial);
        try {
            completa = [&] {
                auto consumo = emission::TConsumoIndevidoBO::getInstancia(&GetConexaoMonitor().Conexao());
                // An automatic run's filter: every note's last rejection, read once.
                // A note's own rejections change only while the run works on it.
                ultimasRejeicoes_ =
                    manual || somenteEmails ? emission::UltimasRejeicoes() : consumo->ultimasRejeicoes();
                contingenciaGravada_ = false;
                atividadeGravada_ = false;
                emailsTentados_.clear();
                emailsDevidosEnviados_ = 0;
                servidorEmailFalhou_ = false;
                servidorEmailAceitou_ = false;
                assinadorNaoIniciado_ = false;
                // What earlier runs owe goes first, a few of them: a run that fails
                // or is killed on a note does not hold them back, and a backlog of
                // them does not hold back the notes, whose deadline counts more.
                EnviarEmailsPendentes(*dispositivo, kEmailsDevidosAntesDasNotas);
                // Pass 1: the questions of a manual run, and the rows' status text.
                for (const LinhaNota& linha : linhas) {
                    if (!PassaFiltro(linha, somenteMarcadas, manual)) continue;
                    if (manual) {
                        foundation::DateTime fim;
                        if (consumo->emissaoBloqueadaSefaz(&fim)) {
                            aviso = "O sistema foi bloqueado pela SEFAZ e não poderá realizar novas transmissões até " +
                                    TextoNaFilial(fim) + ".\r" +
                                    "Por favor, aguarde este prazo para tentar novamente.";
                            return false;
                        }
                        // The run's own question, asked inside it: the person who
                        // started the run answers it before anything is sent.
                        if (consumo->excessoRejeicoes(linha.Nota)) {
                            const int resposta = GetUserInterface()->ShowMessage(
                                "Identificamos um número excessivo de uma mesma rejeição para a NFC-e número " +
                                    linha.NumeroNF() + " " + "série " + linha.SerieMostrada() + ".\r" +
                                    "Caso continue tentando transmitir sem " +
                                    "corrigir o problema, sua empresa pode ser bloqueada para " +
                                    "emissão de novas NFC-es na SEFAZ.\r" + "Deseja realmente continuar?",
                                TipoMensagem::Confirmacao, foundation::ui::BotoesMensagem::SimNao);
                            if (resposta != foundation::ui::mrSim) return false;
                        }
                    }
                    if (linha.IndStatus == "T") janela_.MarcarTransmitindo(linha.NumeroNF(), linha.SerieMostrada());
                }
                janela_.ProcessarMensagens();

                // Pass 2: consult, transmit, record. It is one unit of work on the
                // monitor's connection: its statements are prepared once and let go
                // at its end, before the reload and the alerts, so the ERP's own DDL
                // waits at most one run.
                {
                    foundation::SqlUnitOfWork unidade(GetConexaoMonitor().Conexao());
                    for (const LinhaNota& linha : linhas) {
                        // The program is ending (a signal, "Sair"): the note in hand was
                        // finished, the others wait for the next start.
                        if (estado_.FEncerrando) break;
                        if (!PassaFiltro(linha, somenteMarcadas, manual) || linha.IndStatus != "T") continue;
                        if (desatendida) desatendida->NotaEmMaos(linha.NumeroNF(), linha.SerieMostrada());
                        TransmitirNota(linha, *dispositivo, falhou);
                        if (desatendida) desatendida->NotaEmMaos("", "");
                    }
                }
                // No transaction is held while the mail server is waited on. The
                // rest of the run's share; what is left waits for the next run.
                if (!estado_.FEncerrando) EnviarEmailsPendentes(*dispositivo, kEmailsDevidosPorRun);
                return true;
            }();
        } catch (...) {
            if (falhou) janela_.ExibirAlertaBandeja(kFalhaTransmissaoBandeja, 1200);
            throw;
        }
        if (falhou) janela_.ExibirAlertaBandeja(kFalhaTransmissaoBandeja, 1200);
    }
    // The run has ended (its actions recomputed) before the list is read
    // anew and before its closing messages: a failed reload's error, or any
    // of them left open on the screen, holds up no automatic run. An
    // automatic run's failed reload waits on no dialog either.
    if (completa) {
        std::optional<ExecucaoDesatendida> desatendida;
        if (!manual) desatendida.emplace(janela_, kFalhaRecargaBandeja);
        janela_.CarregarNotas();
    }
    if (!aviso.empty())
        GetUserInterface()->ShowMessage(aviso, TipoMensagem::Alerta, foundation::ui::BotoesMensagem::Ok);
    if (completa && manual) janela_.ExibirAlertas();
}

void TransmissaoNotas::TransmitirNota(const LinhaNota& linha, DispositivoTransmissao& dispositivo, bool& falhou) {
    // The signer could not be started for an earlier note of this run: it
    // fails the same way for every note, so the others wait for a later run.
    if (assinadorNaoIniciado_) return;
    auto& conexao = GetConexaoMonitor().Conexao();
    auto& log = foundation::GetLog();
    const std::string& filial = ParamMonitor().Filial;
    // The heartbeat tells the ERP the monitor is alive. Each write is a
    // commit of its own; within a run one every few seconds says that as
    // well as one per note. A failed write is tried at the next note.
    // On the system's clock, which tests set; a clock put back counts as due.
    const foundation::DateTime agora = foundation::Clock::Now();
    if (!atividadeGravada_ || agora < ultimaAtividade_ ||
        agora.MillisecondsSince(ultimaAtividade_) >=
            std::chrono::duration_cast<std::chrono::milliseconds>(kIntervaloAtividadeRun).count()) {
        if (GravarAtividade(conexao, filial)) {
            atividadeGravada_ = true;
            ultimaAtividade_ = agora;
        }
    }
    const foundation::TIdentidadeNota& nota = linha.Nota;
    emission::NotasLote lote{{nota.Numero()}, {nota.Serie()}, {linha.ChaveAcesso}};

    // A note that cannot go out is left for the next run, and the user is
    // told which and why: never a silent skip.
    std::string motivo;
    if (!GravarArquivosXML(nota, &motivo)) {
        const std::string texto =
            "NFC-e " + linha.NumeroNF() + " série " + linha.SerieMostrada() + " não transmitida: " + motivo;
        log.Erro(kRemetente, texto);
        janela_.AdicionarAlerta(linha.NumeroNF(), linha.SerieMostrada(), texto);
        return;
    }

    auto consumo = emission::TConsumoIndevidoBO::getInstancia(&conexao);
    bool cancelada = false;
    bool sefazRespondeu = false;
    std::string semResposta;  // the second query's failure when no SEFAZ status came back
    // First by the original key, then by the current one.
    const std::vector<std::string> chaves = {linha.ChaveAcessoOriginal, linha.ChaveAcesso};
    for (size_t i = 0; i < chaves.size(); ++i) {
        // The signer's answer and its output, once the engine has read them.
        struct ApagarRetorno {
            std::string arquivo;
            fs::file_time_type desde = Desde();
            ~ApagarRetorno() {
                if (arquivo.empty()) return;
                ApagarGravadoDesde(arquivo, desde);
                ApagarGravadoDesde(emission::ArquivoSaidaAssinador(arquivo), desde);
            }
        } retorno{foundation::Trim(estado_.FDiretorioXML).empty() || foundation::Trim(chaves[i]).empty()
                      ? std::string()
                      : emission::ArquivoRetConsulta(estado_.FDiretorioXML, chaves[i])};
        // What is stored now, not what the list saw: the XML may have been
        // stored or cleared since the reload, or by the consultation before.
        // A database failure here ends the run, as any other on a note.
        const std::string assinada = NFCeAssinada(conexao, nota);
        try {
            const std::string resposta = [&] {
                ChamadaMotor motor;
                return emission::ConsultarNFCe(conexao, linha.IndStatus, assinada, nota.ComChave(chaves[i]),
                                               ConfigNFCe());
            }();
            log.Debug(kRemetente, resposta);
            consumo->limparRejeicoes(nota);
            return;
        } catch (const emission::EAssinadorEncerramento&) {
            return;  // the program is ending: the note waits as it was
        } catch (const emission::EAssinadorNaoIniciado& e) {
            // Said once, with the program and the system's reason; the note
            // stays waiting as after any failure of the signer.
            assinadorNaoIniciado_ = true;
            falhou = true;
            log.Erro(kRemetente, e.what());
            janela_.AdicionarAlerta(linha.NumeroNF(), linha.SerieMostrada(), e.what());
            return;
        } catch (const emission::ESefaz& e) {
            log.Erro(kRemetente, e.what());
            sefazRespondeu = sefazRespondeu || !e.cStat().empty();  // no status: SEFAZ was not reached
            if (e.cStat() == "101") cancelada = true;
            // Without a status this is no SEFAZ answer but a silent signer or
            // SEFAZ: a plain failure, which the user must see.
            if (i == 1 && e.cStat().empty()) semResposta = e.what();
        } catch (const std::exception& e) {
            log.Erro(kRemetente, e.what());
            if (i == 1) janela_.AdicionarAlerta(linha.NumeroNF(), linha.SerieMostrada(), e.what());
        }
    }
    // SEFAZ holds the note cancelled (the engine has just recorded it):
    // sending it again would only be rejected.
    if (cancelada) {
        janela_.AdicionarAlerta(linha.NumeroNF(), linha.SerieMostrada(),
                                "A NFC-e " + linha.NumeroNF() + " série " + linha.SerieMostrada() +
                                    " consta como cancelada na SEFAZ e não foi transmitida novamente.");
        return;
    }
    // The program was asked to end while a consultation waited: the note is
    // neither listed nor sent, and waits as it was for the next start.
    if (estado_.FEncerrando) return;

    // SEFAZ was not asked because this note's consultations of the hour are
    // used up. A run that ended after sending it (a crash, a kill) may have
    // left it authorised there: sent blind it comes back as a duplicate and
    // then waits for good. It waits for a run after the hour instead.
    foundation::DateTime inicioJanela;
    if (!sefazRespondeu && consumo->quantidadeConsultas(nota, inicioJanela) >= 5) {
        const std::string texto =
            "NFC-e " + linha.NumeroNF() + " série " + linha.SerieMostrada() + " não transmitida: sem consulta à SEFAZ até " +
            TextoNaFilial(inicioJanela.AddHours(1)) +
            " (limite de consultas da nota em uma hora). Será tentada novamente após esse horário.";
        log.Erro(kRemetente, texto);
        janela_.AdicionarAlerta(linha.NumeroNF(), linha.SerieMostrada(), texto);
        return;
    }
    if (!semResposta.empty()) janela_.AdicionarAlerta(linha.NumeroNF(), linha.SerieMostrada(), semResposta);

    // The e-mail is owed from the moment the engine may record the
    // authorisation: the entry is on disk before, so a process killed
    // before the e-mail went leaves it to the next run. Without the entry
    // the note waits: authorised now, its e-mail could be lost.
    bool emailNovo = false;  // this run made the entry: an earlier run's is owed whatever happens here
    try {
        if (EmailDevido(linha.Nota, dispositivo)) emailNovo = CaixaSaidaEmail::Registrar(linha.Nota, linha.CodPedido);
    } catch (const std::exception& e) {
        const std::string texto = "NFC-e " + linha.NumeroNF() + " série " + linha.SerieMostrada() + " não transmitida: " + e.what();
        log.Erro(kRemetente, texto);
        janela_.AdicionarAlerta(linha.NumeroNF(), linha.SerieMostrada(), texto);
        return;
    }

    std::string resultado;
    try {
        ChamadaMotor motor;
        resultado = emission::FTransmitirXML(conexao, filial, lote, ConfigNFCe());
    } catch (const emission::EAssinadorEncerramento&) {
        // The program is ending and the submission never started: SEFAZ
        // has nothing of the note, so the entry made for it is not owed.
        // Once the submission ran, the engine ends the transmission as an
        // interrupted one instead (below), and the entry stays owed.
        if (emailNovo) CaixaSaidaEmail::Remover(linha.Nota);
        return;
    }
    if (!resultado.empty()) {
        log.Debug(kRemetente, resultado);
        if (consumo->ultimaRejeicao(nota) == 656)
            BloquearConsumoIndevido(nota.Numero(), nota.Serie(), resultado);
        GravarStatusNota(conexao, "T", nota);
        const std::string maiusculo = Maiusculas(resultado);
        if (maiusculo.find("USO DENEGADO") != std::string::npos ||
            maiusculo.find("DENEGADA NA BASE DE DADOS DA SEFAZ") != std::string::npos) {
            try {
                GravarStatusNota(conexao, "D", nota);
                log.Debug(kRemetente, "Atualiza Status NFCe D");
                BloquearContingencia(0);
                GravarContingencia(false, filial);
                janela_.AdicionarAlerta(
                    linha.NumeroNF(), linha.SerieMostrada(),
                    "Última NFC-e denegada. \rFavor entrar em contato com o contador para verificar a situação fiscal "
                    "da sua empresajunto à SEFAZ antes da emissão da próxima NFC-e. Devido a isto, o sistema será "
                    "retirado de contingência, \re o Monitor de contingência NFC-e não enviará as notas "
                    "automaticamente até que seja solucionado a situação. \rApós adequação basta transmitir a próxima "
                    "nota \rpelo \"Quorvix NFC-e\" que o Monitor retornará o envio. ");
                try {
                    dispositivo.EnviarEmailDenegacao(conexao, nota);
                } catch (const std::exception&) {
                }
            } catch (const emission::ESefaz& e) {
                log.Erro(kRemetente, e.what());
            } catch (const std::exception& e) {
                log.Erro(kRemetente, e.what());
                janela_.AdicionarAlerta(linha.NumeroNF(), linha.SerieMostrada(), e.what());
            }
            log.Debug(kRemetente, "Houve Uso Denegado");
        }
        falhou = true;
        return;
    }
    // The ERP leaves contingency with the run's first authorisation, at
    // once (a run killed later leaves the flag right); later ones would
    // only write "N" again. A failed write is tried at the next one.
    if (!contingenciaGravada_) contingenciaGravada_ = GravarContingencia(false, filial);
    AposAutorizacao(linha, dispositivo);
}

void TransmissaoNotas::AposAutorizacao(const LinhaNota& linha, DispositivoTransmissao& dispositivo) {
    EnviarEmailConsumidor(linha.Nota, linha.CodPedido, dispositivo);
}

bool TransmissaoNotas::EmailDevido(const foundation::TIdentidadeNota& nota, DispositivoTransmissao& dispositivo) {
    return dispositivo.EnvioEmailConfigurado() && dispositivo.EmailValido(BuscarEmailConsumidor(nota));
}

void TransmissaoNotas::EnviarEmailConsumidor(const foundation::TIdentidadeNota& nota, const std::string& codPedido,
                                             DispositivoTransmissao& dispositivo) {
    // The entry waits for the next run.
    if (servidorEmailFalhou_ || estado_.FEncerrando) return;
    auto& conexao = GetConexaoMonitor().Conexao();
    const std::string xml = ArquivoXML("XML_NFCE_", nota, ".XML");
    const std::string pdf = ArquivoXML("DANFE_NFCE", nota, ".pdf");
    emailsTentados_.push_back(nota.NomeArquivoComFilial());
    // The note is authorised whatever happens to its e-mail: a failure here
    // is this note's alone, and the notes after it are still sent.
    try {
        if (EmailDevido(nota, dispositivo)) {
            // The DANFE is drawn from a copy of the signed XML it writes:
            // read once drawn.
            const auto desde = Desde();
            try {
                dispositivo.ImprimirDanfe(conexao, nota, codPedido);
            } catch (...) {
                ApagarGravadoDesde(ArquivoXML("DANF", nota, ".xml"), desde);
                throw;
            }
            ApagarGravadoDesde(ArquivoXML("DANF", nota, ".xml"), desde);
            const std::string gravado = GravarXMLNFCeProtocolado(nota);
            if (dispositivo.EnviarEmailNFCeConsumidor(conexao, nota, gravado.empty() ? xml : gravado)) {
                CaixaSaidaEmail::Remover(nota);
                servidorEmailAceitou_ = true;
            } else if (!estado_.FEncerrando) {  // given up for the program's end: not the server's failure
                const std::string recusa = dispositivo.RecusaUltimoEmail();
                const std::string configuracao = dispositivo.RecusaConfiguracaoUltimoEmail();
                if (recusa.empty() && configuracao.empty()) {
                    // The server failed for this run: all stay owed.
                    servidorEmailFalhou_ = true;
                    CaixaSaidaEmail::AdiarEnvio(nota);
                } else if (recusa.empty()) {
                    // A refusal of the settings is the same for every e-mail,
                    // unless the server took others in this run: then it is
                    // this one's, and the others still go. Either way it stays
                    // owed, and the same refusal is listed once a day.
                    if (!servidorEmailAceitou_) servidorEmailFalhou_ = true;
                    const std::string texto = std::string(kConfiguracaoEmailRecusada) + configuracao;
                    foundation::GetLog().Erro(kRemetente, texto);
                    const std::string assinatura = dispositivo.AssinaturaRecusaUltimoEmail();
                    if (CaixaSaidaEmail::AdiarEnvioRecusado(nota, assinatura.empty() ? configuracao : assinatura))
                        janela_.AdicionarAlerta(nota.Numero(), nota.SerieMostrada(), texto);
                } else {
                    CaixaSaidaEmail::Recusar(nota, recusa);
                    const std::string texto = "E-mail da NFC-e " + nota.Numero() + " série " + nota.SerieMostrada() +
                                              " recusado pelo servidor de e-mail; não será enviado novamente. " +
                                              "Resposta do servidor: " + recusa;
                    foundation::GetLog().Erro(kRemetente, texto);
                    janela_.AdicionarAlerta(nota.Numero(), nota.SerieMostrada(), texto);
                }
            }
        } else {
            CaixaSaidaEmail::Remover(nota);
        }
    } catch (const std::exception& e) {
        foundation::GetLog().Erro(kRemetente, e.what());
        janela_.AdicionarAlerta(nota.Numero(), nota.SerieMostrada(), e.what());
        CaixaSaidaEmail::AdiarEnvio(nota);
    }
    ApagarArquivosEnvio(xml);
    ApagarArquivosEnvio(pdf);
}

void TransmissaoNotas::ReceberEmailsDevidosDoBanco() {
    const std::string filial = foundation::Trim(ParamMonitor().Filial);
    try {
        auto& conexao = GetConexaoMonitor().Conexao();
        for (const auto& marcada : foundation::TEmailDevidoNota::Marcadas(conexao, filial)) {
            // On disk before the mark goes: a kill in between only makes
            // the entry once more.
            CaixaSaidaEmail::Registrar(marcada.nota, marcada.codPedido);
            foundation::TEmailDevidoNota::Desmarcar(conexao, marcada);
        }
    } catch (const std::exception& e) {
        // What is left marked is taken by the next run.
        foundation::GetLog().Erro(kRemetente, e.what());
    }
}

void TransmissaoNotas::EnviarEmailsPendentes(DispositivoTransmissao& dispositivo, int ate) {
    const std::string filial = foundation::Trim(ParamMonitor().Filial);
    const auto agora = foundation::Clock::Now();
    for (const auto& e : CaixaSaidaEmail::Pendentes()) {
        if (estado_.FEncerrando || servidorEmailFalhou_) return;
        if (emailsDevidosEnviados_ >= ate) return;  // the run's share is spent: the next run goes on
        if (e.nota.CodEmpresa() != filial) continue;  // another branch's monitor owes it
        if (!e.Devida(agora)) continue;               // failed before: waits its time
        // Tried in this run already: the next run tries again.
        if (std::find(emailsTentados_.begin(), emailsTentados_.end(), e.nota.NomeArquivoComFilial()) !=
            emailsTentados_.end())
            continue;
        std::string status;
        try {
            std::unique_ptr<foundation::SqlQuery> query;
            if (LerColunas(e.nota, "Status", query)) status = query->FieldByName("Status").AsString();
            LiberarQuery(query);
        } catch (const std::exception& erro) {
            foundation::GetLog().Erro(kRemetente, erro.what());
            continue;
        }
        status = foundation::Trim(status);
        if (status == "A") {
            ++emailsDevidosEnviados_;
            EnviarEmailConsumidor(e.nota, e.codPedido, dispositivo);
        } else if (status != "T") {
            CaixaSaidaEmail::Remover(e.nota);  // refused, denied or gone: nothing owed
        }
    }
}

}  // namespace monitor
