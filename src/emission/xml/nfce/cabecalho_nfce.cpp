#include "emission/xml/nfce/cabecalho_nfce.h"

#include <chrono>
#include <random>

#include "emission/xml/data_hora_utc.h"
#include "emission/xml/nfce/portas_leiaute.h"
#include "foundation/database/sql_connection.h"
#include "foundation/database/sql_query.h"
#include "foundation/erp/identidade_nota.h"
#include "foundation/parameters/parametros_bo.h"
#include "foundation/session/sessao.h"
#include "foundation/util/date_format.h"
#include "foundation/util/errors.h"
#include "foundation/util/funcoes.h"
#include "foundation/util/texto.h"

namespace emission {

using foundation::SqlQuery;
using foundation::Trim;

namespace {

const char* const kNomeHomologacao = "NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL";

// The schema's limit for natOp and xNome, counted in characters.
constexpr int kTamanhoMaximoNome = 60;

std::string Campo(const SqlQuery& query, const char* nome) { return query.FieldByName(nome).AsString(); }

std::string Digitos(const std::string& texto) { return foundation::SomenteNumeros(texto); }

// Digits of a phone without its leading zeros (trunk prefix).
std::string Telefone(const std::string& texto) { return TClassGerarXmlNfe::RemoverZerosEsquerda(Digitos(texto)); }

bool Preenchido(const std::string& texto) { return !Trim(texto).empty(); }

}  // namespace

// --- access key -------------------------------------------------------------

std::string GrupoCabecalhoNFCe::GerarChaveAcesso(int codigoUF, const std::string& cnpj,
                                                 const foundation::DateTime& dataEmissao,
                                                 const std::string& serie, const std::string& numero,
                                                 const std::string& tipoEmissao) {
    std::mt19937_64 gerador(
        static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count()));
    std::uniform_int_distribution<int64_t> faixa(0, 99999998);
    return GerarChaveAcesso(codigoUF, cnpj, dataEmissao, serie, numero, tipoEmissao,
                            [&] { return faixa(gerador); });
}

std::string GrupoCabecalhoNFCe::GerarChaveAcesso(int codigoUF, const std::string& cnpj,
                                                 const foundation::DateTime& dataEmissao,
                                                 const std::string& serie, const std::string& numero,
                                                 const std::string& tipoEmissao, const Sorteio& sortear) {
    // A state outside the IBGE table or a CNPJ of another length would give
    // a key of the wrong size, which SEFAZ refuses; say why instead.
    if (codigoUF < 11 || codigoUF > 99)
        throw foundation::Erro("Estado do emitente sem código do IBGE; a chave de acesso não pode ser gerada.");
    const std::string digitosCnpj = Digitos(cnpj);
    if (digitosCnpj.size() != 14)
        throw foundation::Erro("CNPJ do emitente inválido para a chave de acesso: " + cnpj);
    if (dataEmissao.IsNull()) throw foundation::Erro("Data de emissão da nota não informada.");

    const int64_t numeroNota = foundation::TextoParaInteiroOpcional(Trim(numero)).value_or(-1);
    int64_t codigo = sortear();
    while (!foundation::TFuncoes::ValidarCodigoNumerico(codigo, numeroNota, 8)) codigo = sortear();

    const std::string chave = std::to_string(codigoUF) + foundation::FormatDateTime("yymm", dataEmissao) +
                              digitosCnpj + "65" + foundation::ZerosEsquerda(serie, 3) +
                              foundation::ZerosEsquerda(numero, 9) + tipoEmissao +
                              foundation::ZerosEsquerda(std::to_string(codigo), 8);
    return chave + DigitoVerificadorChave(chave);
}

// --- infNFe -----------------------------------------------------------------

pugi::xml_node GrupoCabecalhoNFCe::GerarInfNFe(pugi::xml_document& documento, pugi::xml_node raiz,
                                               const std::string& chave, const ContextoGeracao& contexto) {
    pugi::xml_node infNFe = CriarNo(documento, "infNFe");
    AdicionarAtributo(infNFe, "Id", "NFe" + chave);
    AdicionarAtributo(infNFe, "versao", contexto.versaoLayout);
    AdicionarNo(raiz, infNFe);
    return infNFe;
}

// --- layout dates -----------------------------------------------------------

bool GrupoCabecalhoNFCe::DataNotaTecnicaAtingida(const foundation::DateTime& data) {
    return PortasLeiaute::DataAtingida(data);
}

bool GrupoCabecalhoNFCe::NotaTecnica2020006Vigente(foundation::SqlConnection& conexao,
                                                   const std::string& codEmpresa) {
    const auto parametro = foundation::TParametrosBO::getInstancia(&conexao)->getParaDivEmp(
        codEmpresa, "DATA_NT_2020.006_1.0_NFCE");
    return DataNotaTecnicaAtingida(foundation::TParaDivEmp::LerCampoDate(parametro.get()));
}

// --- ide --------------------------------------------------------------------

namespace {

std::string NaturezaOperacao(foundation::SqlConnection& conexao, SqlQuery& cabecalho) {
    std::string texto = Campo(cabecalho, "NOP") + "/" + Campo(cabecalho, "NOP2") + " " +
                        TClassGerarXmlNfe::DescricaoOperacao(conexao, Campo(cabecalho, "CODOPER"));
    texto = foundation::StringReplace(texto, "    ", "");
    texto = foundation::StringReplace(texto, "//", "");
    return foundation::Copy(Trim(texto), 1, kTamanhoMaximoNome);
}

// indPag of layout 3.10: 0 cash, 1 term, 2 other.
std::string IndicadorPagamento(SqlQuery& pagamento) {
    if (pagamento.IsEmpty()) return "2";
    const double dinheiro = pagamento.FieldByName("VLRDINHEIRO").AsFloat();
    bool outros = false;
    for (const char* campo : {"VLRCHEQUE", "VLRCHPREDATADO", "VLRCONVENIO", "VLRCARTAO"})
        outros = outros || pagamento.FieldByName(campo).AsFloat() > 0;
    if (dinheiro > 0 && !outros) return "0";
    if (dinheiro == 0 && outros) return "1";
    return "2";
}

bool EmissaoEmContingencia(const std::string& tipoEmissao) {
    return tipoEmissao == "2" || tipoEmissao == "3" || tipoEmissao == "4" || tipoEmissao == "6" ||
           tipoEmissao == "7" || tipoEmissao == "9";
}

foundation::DateTime DataHoraSaida(SqlQuery& cabecalho) {
    const std::string texto = Campo(cabecalho, "DATASAIDA") + " " + Campo(cabecalho, "HORASAIDA");
    // A missing date would read as a time of 30/12/1899.
    const auto valor = cabecalho.FieldByName("DATASAIDA").IsNull() ? std::nullopt
                                                                   : foundation::TryStrToDateTime(texto);
    if (!valor) throw foundation::Erro("Erro ao converter data :" + texto + " não é uma data e hora válida");
    return *valor;
}

}  // namespace

void GrupoCabecalhoNFCe::GerarGrupoIde(foundation::SqlConnection& conexao, pugi::xml_document& documento,
                                       pugi::xml_node infNFe, SqlQuery& cabecalho, SqlQuery& pagamento,
                                       const std::string& numero, const std::string& serie,
                                       const std::string& codMunicipioFilial, const std::string& tipoEmissao,
                                       const std::string& tipoNota, const std::string& chave,
                                       const std::string& ufFilial, const ContextoGeracao& contexto) {
    if (chave.size() != 44) throw foundation::Erro("Chave de acesso inválida: " + chave);
    pugi::xml_node ide = CriarNo(documento, "ide");
    AdicionarTag(ide, "cUF", chave.substr(0, 2));
    AdicionarTag(ide, "cNF", chave.substr(35, 8));
    AdicionarTag(ide, "natOp", NaturezaOperacao(conexao, cabecalho));
    const auto paraNFCe = foundation::TParametrosBO::getInstancia(&conexao)->getParanfce(contexto.codEmpresa);
    if (paraNFCe && paraNFCe->Versaolayout == "3.10") AdicionarTag(ide, "indPag", IndicadorPagamento(pagamento));
    AdicionarTag(ide, "mod", "65");
    AdicionarTag(ide, "serie", serie);
    AdicionarTag(ide, "nNF", RemoverZerosEsquerda(numero));
    const std::string dataHora = FormatarDataHoraUTC(ufFilial, conexao, DataHoraSaida(cabecalho));
    AdicionarTag(ide, "dhEmi", dataHora);
    AdicionarTag(ide, "tpNF", tipoNota);
    AdicionarTag(ide, "idDest", "1");
    AdicionarTag(ide, "cMunFG", codMunicipioFilial);
    AdicionarTag(ide, "tpImp", "4");
    AdicionarTag(ide, "tpEmis", tipoEmissao);
    AdicionarTag(ide, "cDV", chave.substr(43, 1));
    AdicionarTag(ide, "tpAmb", contexto.tipoAmbiente);
    AdicionarTag(ide, "finNFe", "1");
    AdicionarTag(ide, "indFinal", "1");
    const bool entregaDomicilio = Campo(cabecalho, "ENTREGADOMICILIO") == "S";
    AdicionarTag(ide, "indPres", entregaDomicilio ? "4" : "1");
    if (entregaDomicilio && NotaTecnica2020006Vigente(conexao, Campo(cabecalho, "CODEMPRESA")))
        AdicionarTag(ide, "indIntermed", "0");
    AdicionarTag(ide, "procEmi", "0");
    AdicionarTag(ide, "verProc", contexto.versaoApl);
    if (EmissaoEmContingencia(tipoEmissao)) {
        AdicionarTag(ide, "dhCont", dataHora);
        AdicionarTag(ide, "xJust", "Sem comunicacao com a Sefaz");
    }
    AdicionarNo(infNFe, ide);
}

// --- emit -------------------------------------------------------------------

void GrupoCabecalhoNFCe::GerarGrupoEmit(foundation::SqlConnection& /*conexao*/, pugi::xml_document& documento,
                                        pugi::xml_node infNFe, SqlQuery& filial, bool itensComISS,
                                        const std::string& codCidadeFilial, const std::string& crt) {
    pugi::xml_node emit = CriarNo(documento, "emit");
    AdicionarTag(emit, "CNPJ", Campo(filial, "CGC"));
    AdicionarTag(emit, "xNome", Trim(Campo(filial, "RAZAOSOCIAL")));

    pugi::xml_node endereco = CriarNo(documento, "enderEmit");
    AdicionarTag(endereco, "xLgr", Trim(Campo(filial, "ENDERECO")));
    AdicionarTag(endereco, "nro", Trim(Campo(filial, "NUMERO")));
    AdicionarTag(endereco, "xCpl", Trim(Campo(filial, "COMPLEMENTO")));
    AdicionarTag(endereco, "xBairro", Trim(Campo(filial, "BAIRRO")));
    if (!Preenchido(Campo(filial, "CODMUNICIPIO"))) throw foundation::Erro(kErroCidadeFilial);
    AdicionarTag(endereco, "cMun", Campo(filial, "CODMUNICIPIO"));
    AdicionarTag(endereco, "xMun", Trim(Campo(filial, "CIDADE")));
    const std::string uf = Trim(Campo(filial, "ESTADO"));
    AdicionarTag(endereco, "UF", uf);
    AdicionarTag(endereco, "CEP", foundation::ZerosEsquerda(Digitos(Campo(filial, "CEP")), 8));
    AdicionarTag(endereco, "cPais", "1058");
    AdicionarTag(endereco, "xPais", "BRASIL");
    AdicionarTag(endereco, "fone", Telefone(Campo(filial, "TELEFONE")));
    AdicionarNo(emit, endereco);

    AdicionarTag(emit, "IE", Campo(filial, "INSCEST"));
    // Manaus asks for the municipal registration on every note; elsewhere it
    // (with the CNAE) goes with service items only.
    const std::string inscMunicipal = Trim(Campo(filial, "INSCMUNICIPAL"));
    const bool manaus = uf == "AM" && codCidadeFilial == "1302603" && !inscMunicipal.empty();
    const bool servicos = itensComISS && !inscMunicipal.empty();
    if (manaus || servicos) AdicionarTag(emit, "IM", Campo(filial, "INSCMUNICIPAL"));
    if (servicos) AdicionarTag(emit, "CNAE", Campo(filial, "CODCNAE"));
    AdicionarTag(emit, "CRT", crt);
    AdicionarNo(infNFe, emit);
}

// --- dest -------------------------------------------------------------------

namespace {

bool DocumentoValido(const std::string& documento) {
    return foundation::ValidarCpfCnpj(documento, foundation::Length(documento) > 11 ? "J" : "F");
}

// CPF or CNPJ element as the document's size asks; returns the text written.
std::string GravarDocumento(pugi::xml_node dest, const std::string& documento) {
    if (foundation::Length(documento) > 11) {
        const std::string cnpj = foundation::ZerosEsquerda(documento, 14);
        TClassGerarXmlNfe::AdicionarTag(dest, "CNPJ", cnpj);
        return cnpj;
    }
    const std::string cpf = foundation::ZerosEsquerda(documento, 11);
    TClassGerarXmlNfe::AdicionarTag(dest, "CPF", cpf);
    return cpf;
}

void GravarNome(pugi::xml_node dest, const std::string& nome, const ContextoGeracao& contexto) {
    const std::string texto = contexto.tipoAmbiente == "2" ? std::string(kNomeHomologacao) : Trim(nome);
    if (!texto.empty()) TClassGerarXmlNfe::AdicionarTag(dest, "xNome", foundation::Copy(texto, 1, kTamanhoMaximoNome));
}

std::string ClienteAVista(foundation::SqlConnection& conexao) {
    SqlQuery query(conexao, "Select ClienteAV From ParaFat");
    query.Open();
    return query.Eof() ? std::string() : Campo(query, "CLIENTEAV");
}

const char* const kSqlCliente =
    "Select Cliente.Nome As RazaoSocial, Cliente.Cgccpf As CGC, Cliente.Bairro, Cliente.CodCidade, "
    "Cliente.Estado, Cliente.CEP, Cliente.Inscest, Cliente.Fone As Telefone, Compclie.Endereconfe, "
    "CompClie.Numeronfe, Cliente.Pessoa_Fj, Compclie.ComplementoNfe, Cliente.Codpais, Cidades.Cidade, "
    "Cidades.CodMunicipio, Coalesce(Compclie.Bairronfe, \"\") As Bairronfe, "
    "Coalesce(Compclie.Codcidadenfe, \"\") As Codcidadenfe, Coalesce(Cid.Cidade, \"\") As Cidadenfe, "
    "Coalesce(Cid.Codmunicipio, \"\") As Codmunicipionfe, Coalesce(Compclie.Estadonfe, \"\") As Estadonfe, "
    "Coalesce(Compclie.Cepnfe, \"\") As Cepnfe "
    "From Cliente "
    "Left Join CompClie On CompClie.CodCliente = Cliente.CodCliente "
    "Left Join Cidades On Cidades.CodCidade = Cliente.CodCidade "
    "Left Join Cidades Cid On Cid.CodCidade = CompClie.CodCidadeNfe "
    "Where Cliente.CodCliente = :PCodCliente";

// enderDest of an identified customer whose address is complete; the
// delivery address of the complement wins when it is complete too and its
// city gives an IBGE code and a name (the note needs both).
void GravarEnderecoDestinatario(pugi::xml_document& documento, pugi::xml_node dest, SqlQuery& cliente,
                                ContextoGeracao& contexto) {
    for (const char* campo : {"ENDERECONFE", "NUMERONFE", "BAIRRO", "ESTADO", "CODMUNICIPIO", "CIDADE"})
        if (!Preenchido(Campo(cliente, campo))) return;
    using X = TClassGerarXmlNfe;
    pugi::xml_node endereco = X::CriarNo(documento, "enderDest");
    X::AdicionarTag(endereco, "xLgr", Trim(X::RemoverAcentos(Campo(cliente, "ENDERECONFE"))));
    X::AdicionarTag(endereco, "nro", Trim(Campo(cliente, "NUMERONFE")));
    X::AdicionarTag(endereco, "xCpl", Trim(X::RemoverAcentos(Campo(cliente, "COMPLEMENTONFE"))));
    bool entrega = true;
    for (const char* campo :
         {"BAIRRONFE", "ESTADONFE", "CODCIDADENFE", "CEPNFE", "CODMUNICIPIONFE", "CIDADENFE"})
        entrega = entrega && Preenchido(Campo(cliente, campo));
    const auto escrever = [&](const char* bairro, const char* municipio, const char* cidade, const char* estado,
                              const char* cep) {
        X::AdicionarTag(endereco, "xBairro", Trim(X::RemoverAcentos(Campo(cliente, bairro))));
        X::AdicionarTag(endereco, "cMun", Trim(Campo(cliente, municipio)));
        X::AdicionarTag(endereco, "xMun", Trim(Campo(cliente, cidade)));
        contexto.ufConsumidor = Trim(Campo(cliente, estado));
        X::AdicionarTag(endereco, "UF", contexto.ufConsumidor);
        const std::string digitosCep = Digitos(Campo(cliente, cep));
        if (!digitosCep.empty()) X::AdicionarTag(endereco, "CEP", foundation::ZerosEsquerda(digitosCep, 8));
    };
    if (entrega)
        escrever("BAIRRONFE", "CODMUNICIPIONFE", "CIDADENFE", "ESTADONFE", "CEPNFE");
    else
        escrever("BAIRRO", "CODMUNICIPIO", "CIDADE", "ESTADO", "CEP");
    X::AdicionarTag(endereco, "cPais", "1058");
    X::AdicionarTag(endereco, "xPais", "BRASIL");
    X::AdicionarTag(endereco, "fone", Telefone(Campo(cliente, "TELEFONE")));
    X::AdicionarNo(dest, endereco);
}

}  // namespace

void GrupoCabecalhoNFCe::GerarGrupoDest(const std::string& numero, const std::string& serie,
                                        foundation::SqlConnection& conexao, pugi::xml_document& documento,
                                        pugi::xml_node infNFe, const std::string& codCliente,
                                        const std::string& codEmpresa, std::string& erro,
                                        ContextoGeracao& contexto) {
    std::string documentoConsumidor, nomeConsumidor, documentoEstrangeiro;
    {
        SqlQuery complemento(conexao,
                             "Select CPFCNPJ, Nome, IdEstrangeiro From ComplNFCe Where CodEmpresa = :PCodEmpresa "
                             "And NumNFCe = :PNumNF And Serie = :PSerie");
        foundation::TIdentidadeNota(codEmpresa, numero, serie).Vincular(complemento, "PCodEmpresa", "PNumNF", "PSerie");
        complemento.Open();
        if (!complemento.Eof()) {
            documentoConsumidor = Trim(Campo(complemento, "CPFCNPJ"));
            nomeConsumidor = Trim(Campo(complemento, "NOME"));
            documentoEstrangeiro = Trim(Campo(complemento, "IDESTRANGEIRO"));
        }
    }

    if (codCliente == ClienteAVista(conexao)) {
        // Walk-in consumer: only what the point of sale recorded counts.
        if (contexto.ufConsumidor.empty()) contexto.ufConsumidor = EstadoFilial(conexao, codEmpresa);
        if (documentoConsumidor.empty() && documentoEstrangeiro.empty()) return;
        const bool valido = DocumentoValido(documentoConsumidor);
        if (!valido && foundation::Length(documentoEstrangeiro) <= 5) {
            erro = "CPF/CNPJ/Documento estrangeiro do consumidor inválido.";
            return;
        }
        pugi::xml_node dest = CriarNo(documento, "dest");
        if (valido) {
            contexto.documentoAutXML = GravarDocumento(dest, documentoConsumidor);
        } else {
            AdicionarTag(dest, "idEstrangeiro", foundation::Copy(documentoEstrangeiro, 1, 20));
            contexto.documentoAutXML = documentoEstrangeiro;
        }
        GravarNome(dest, nomeConsumidor, contexto);
        AdicionarTag(dest, "indIEDest", "9");
        AdicionarNo(infNFe, dest);
        return;
    }

    SqlQuery cliente(conexao, kSqlCliente);
    cliente.ParamByName("PCodCliente").SetString(codCliente);
    cliente.Open();
    if (documentoConsumidor.empty() || nomeConsumidor.empty()) {
        documentoConsumidor = cliente.Eof() ? std::string() : Trim(Campo(cliente, "CGC"));
        nomeConsumidor = cliente.Eof() ? std::string() : Campo(cliente, "RAZAOSOCIAL");
    }
    if (!DocumentoValido(documentoConsumidor)) {
        erro = "CPF/CNPJ do consumidor não informado ou inválido.";
        return;
    }
    pugi::xml_node dest = CriarNo(documento, "dest");
    contexto.documentoAutXML = GravarDocumento(dest, documentoConsumidor);
    GravarNome(dest, nomeConsumidor, contexto);
    contexto.ufConsumidor = cliente.Eof() ? std::string() : Trim(Campo(cliente, "ESTADO"));
    if (!cliente.Eof()) GravarEnderecoDestinatario(documento, dest, cliente, contexto);
    AdicionarTag(dest, "indIEDest", "9");
    AdicionarNo(infNFe, dest);
}

// --- CRT and tpNF -----------------------------------------------------------

std::string GrupoCabecalhoNFCe::RegimeTributario(foundation::SqlConnection& conexao,
                                                 const std::string& regimeFilial) {
    SqlQuery query(conexao,
                   "Select COALESCE(PARANFCE.REGIMETRIBUTARIO,'0') As REGIMETRIBUTARIO From PARANFCE "
                   "Where PARANFCE.CODEMPRESA = :PCodEmpresa");
    query.ParamByName("PCodEmpresa").SetString(foundation::GetSessao().getFilialLogada()->Codempresa);
    query.Open();
    const bool temLinha = !query.Eof();
    // Without a row the settings say nothing: read as "0", so the code
    // always names a regime.
    const std::string valor = temLinha ? Trim(Campo(query, "REGIMETRIBUTARIO")) : std::string("0");
    const std::string regime = Trim(regimeFilial);
    if (regime == "S") return temLinha && valor != "0" ? valor : "1";
    if (regime == "P" || regime == "R") return "3";
    return valor == "0" ? "3" : valor;
}

std::string GrupoCabecalhoNFCe::TipoOperacao(SqlQuery& operacao) {
    const std::string tipo = Campo(operacao, "TPOPERACAO");
    if (tipo == "9" || tipo == "A" || tipo == "D" || Campo(operacao, "DEVVENDA") == "S") return "0";
    return "1";
}

}  // namespace emission
