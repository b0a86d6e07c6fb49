#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/pdv/configuracao_pdv.h"
#include "foundation/pdv/registro_pdv.h"
#include "foundation/pdv/servico_dados_pdv.h"

namespace foundation {
class SqlConnection;
}

// The process-wide objects that the point of sale sets before it uses a
// device: its configuration, its current device, its data module, its
// branch and its session state. The monitor never sets them: every
// reference stays empty there, and each caller tests for that.
namespace devices {

class TZynImp;

// The point-of-sale configuration. It is also the configuration the
// foundation's point-of-sale seams read (release password, log flag,
// database of the worker threads), so both are set through SetConfigPDV.
struct TConfigPDV : public foundation::pdv::TConfiguracaoPDV {
    std::string SenhaLiberacaoPDV;         // compared upper-cased with the supervisor's typed password
    int CopiasTEF = 0;                     // copies of a TEF receipt
    int LinhasEmBranco = 0;                // blank lines added before receipts
    int TipoTEF = 0;                       // 1: the default TEF manager
    bool OpcaoIndicadorEstado = false;     // the state indicator follows the data module
    int CopiasTEFComFlag = 0;              // copies of a TEF receipt when the caller's flag is set
    std::string CodEmpresa;                // branch of the point of sale
    std::string NumeroPDV;                 // checkout number of the SAT call log
    bool GerarLog = false;                 // the device text log is on
    std::string GavetaHabilitada = "N";    // "S": the cash drawer is opened
    std::string RegraStatusGaveta = "N";   // "S": a drawer status of 1 counts as 2
    std::string ClientePadrao;             // the anonymous consumer's customer code
    std::string CaminhoBancoPDV, UsuarioBancoPDV, SenhaBancoPDV;
    bool OpcaoPreVenda = false;            // banners say "pré-venda"
    bool OpcaoRespostaMFE = false;         // the first of the four option flags
    bool OpcaoImpressoraRelatorio = false;  // alternative report printer (also an option flag)
    bool OpcaoAdicional1 = false;
    bool OpcaoAdicional2 = false;
    std::string DiretorioXML;              // folder of the DANF, XML_NFCE and DANFE PDF files
    std::string Estado;                    // state abbreviation
    std::string ArquivoLogomarca;          // bitmap on top of the direct DANFE
    bool ImprimirSemPerguntar = false;
    bool ImpressoraDireta = false;         // receipts go to the printer maker's library
    std::string NomeImpressora;
    std::string ModeloImpressora;          // "MP...", "CIS...", "DARUMA..."
    std::string PortaImpressora;
    std::string SeriePDV;
    std::string ImpressoraLaser = "N";
    std::string FonteReduzida = "N";
    std::string ImpressaoCentralizada = "N";
    int DiasTroca = 0;
    int OpcaoListaReferencias = 0;         // 1: referenced documents in the DANFE message
    std::string MargemEsquerda, MargemDireita, MargemSuperior;
    int LarguraComprovanteTEF = 0;
    int LarguraDanfe = 0;
    bool EnderecoEntregaCliente = false;
    std::string NomeImpressoraRelatorio;
    std::string NumeroSerieSAT;
    std::string ImpressoraComprovanteTEF;
    bool LayoutEconomico = false;
    bool UmaVia = false;                   // a contingency DANFE is printed once
    int NumeroCaixa = 0;

    bool FonteReduzidaDanfe() const { return FonteReduzida == "S"; }
    bool ImpressaoCentralizadaPDV() const { return ImpressaoCentralizada == "S"; }

    std::string CaminhoBanco() const override { return CaminhoBancoPDV; }
    std::string UsuarioBanco() const override { return UsuarioBancoPDV; }
    std::string SenhaBanco() const override { return SenhaBancoPDV; }
    bool LogHabilitado() const override { return GerarLog; }
    std::string SenhaLiberacao() const override { return SenhaLiberacaoPDV; }
};

// Another fiscal document (a managerial report) recorded by the data module.
struct TDemaisDocumentos {
    int ContadorOperacao = 0;
    int ContadorGeral = 0;
    int ContadorRelatorio = 0;
    int32_t Valor32 = 0;
    std::string Denominacao;
    double Valor = 0.0;
    std::string Texto;
    std::string CodigoOperador;
};

// An item of a note whose benefit code does not fit its CST.
struct TItemSemBeneficio {
    std::string Codigo, Descricao, CST, CodigoBeneficio;
};

// The point-of-sale data module. It is also the data service of the
// foundation's release dialog, so both are set through SetDmPDV.
class TDmPDV : public foundation::pdv::TServicoDadosPDV {
public:
    virtual foundation::SqlConnection* Conexao() = 0;
    virtual void IniciarTransacao() = 0;
    virtual void ConfirmarTransacao() = 0;
    virtual void CancelarTransacao() = 0;
    virtual void GravarDemaisDocumentos(const TDemaisDocumentos& documento) = 0;
    // Whether the state indicator is shown.
    virtual bool IndicadorEstadoAtivo() = 0;
    // Whether a coupon of that 6-digit number exists.
    virtual bool CupomExiste(const std::string& numero) = 0;
    // Stores the next note number of the series.
    virtual int GravarNumeroNota(const std::string& serie, int numero) = 0;
    virtual int GravarNumeroNotaSerieEspecial(const std::string& serie, int numero) = 0;
    // CIDADE of CIDADES by CODMUNICIPIO.
    virtual std::string NomeCidade(const std::string& codigoMunicipio) = 0;
    virtual std::string TurnoAtual() = 0;
    // The items of the note whose benefit code does not fit their CST.
    virtual std::vector<TItemSemBeneficio> ItensSemCodigoBeneficio(const std::string& numero, const std::string& serie) {
        (void)numero;
        (void)serie;
        return {};
    }
};

// The point of sale's branch.
struct TFilialPDV {
    std::string Endereco, Numero, Bairro, Cidade, Estado;
    int CodigoCidade = 0;
    std::string NomeEmpresa;
};

// The point-of-sale session state.
struct TEstadoPDV {
    bool ModoDemo = false;
    std::string CodigoOperador, NomeOperador, NomeUsuario;
};

// A further point-of-sale object that can ask for the state indicator to stay hidden.
struct TIndicadorPDV {
    bool OcultarIndicador = false;
};

std::shared_ptr<TConfigPDV> ConfigPDV();
void SetConfigPDV(std::shared_ptr<TConfigPDV> config);

std::shared_ptr<TZynImp> DispositivoPDV();
void SetDispositivoPDV(std::shared_ptr<TZynImp> dispositivo);

std::shared_ptr<TDmPDV> DmPDV();
void SetDmPDV(std::shared_ptr<TDmPDV> dm);

std::shared_ptr<TFilialPDV> FilialPDV();
void SetFilialPDV(std::shared_ptr<TFilialPDV> filial);

std::shared_ptr<TEstadoPDV> EstadoPDV();
void SetEstadoPDV(std::shared_ptr<TEstadoPDV> estado);

std::shared_ptr<TIndicadorPDV> IndicadorPDV();
void SetIndicadorPDV(std::shared_ptr<TIndicadorPDV> indicador);

// The demo-mode flag of the session state (false without it).
bool ModoDemo();
// The branch code of the configuration ("" without it).
void CodigoEmpresaPDV(std::string& codigo);
// Whether any of the configuration's four option flags is set.
bool OpcaoPDVAtiva();

// Empties every reference (tests).
void LimparContextoPDV();

}  // namespace devices
