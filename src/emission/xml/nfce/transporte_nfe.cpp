/*
 * Writes the transp group of an NF-e and computes two kinds of figures for its items: the ST
 * retained on earlier movements and an item's share of a note value. The group is built from the
 * sales header, the carrier's row and the note's TranspNF record, with the vehicle subject to a
 * rule on date, operation and place. The retained-ST lookup tries its sources in order of
 * preference and stops at the first that has a row. The logged branch in the session supplies the
 * company for the parameters and the ST lookup, so it must be set before those calls.
 */
#include "emission/xml/nfce/transporte_nfe.h"

#include <exception>

#include "emission/xml/nfce/cabecalho_nfce.h"
#include "foundation/database/sql_connection.h"
#include "foundation/database/sql_query.h"
#include "foundation/parameters/parametros_bo.h"
#include "foundation/session/sessao.h"
#include "foundation/util/errors.h"
#include "foundation/util/funcoes.h"
#include "foundation/util/texto.h"

namespace emission {

using foundation::SqlQuery;
using foundation::Trim;

namespace {

std::string Campo(const SqlQuery& query, const char* nome) { return query.FieldByName(nome).AsString(); }

// The stored codes "1" to "5" sit one above the layout's: "1" is written as "0" and "5" as "4". An
// empty or unlisted code becomes "9".
std::string ModalidadeFrete(const std::string& tipoFrete) {
    if (tipoFrete == "1") return "0";
    if (tipoFrete == "2") return "1";
    if (tipoFrete == "3") return "2";
    if (tipoFrete == "4") return "3";
    if (tipoFrete == "5") return "4";
    return "9";
}

// Street, number and district, each without trailing blanks and skipped
// when blank, joined by ", ", at most 60 characters.
std::string EnderecoTransportadora(const SqlQuery& transportadora) {
    std::string endereco;
    for (const char* campo : {"ENDERECO", "NUMERO", "BAIRRO"}) {
        // TrimRight keeps leading blanks, so a part made of blanks alone needs the separate test
        // below to avoid a stray ", ".
        const std::string parte = foundation::TrimRight(Campo(transportadora, campo));
        if (Trim(parte).empty()) continue;
        endereco += (endereco.empty() ? "" : ", ") + parte;
    }
    return foundation::Copy(endereco, 1, 60);
}

// Opens the note's transport record on a query that has a connection but no SQL yet. A note
// without a record is no error here: callers test Eof before reading.
void AbrirRegistroTransporte(SqlQuery& registro, const std::string& codEmpresa, const std::string& numero,
                             const std::string& serie) {
    registro.SetSQL(
        "Select QtdVolumes, RNTC, PesoBruto, PesoLiq, Especie, MarcaVolume, NumeracaoVolume, NumeroLacre, Placa, "
        "UfPlaca From TranspNF Where CodEmpresa = :PCodEmpresa And NumNf = :PNumNF And Serie = :PSerie");
    registro.ParamByName("PCodEmpresa").SetString(Trim(codEmpresa));
    registro.ParamByName("PNumNF").SetString(Trim(numero));
    registro.ParamByName("PSerie").SetString(Trim(serie));
    registro.Open();
}

// Callers pass a non-empty plate; this helper does not test it.
void GravarVeiculo(pugi::xml_document& documento, pugi::xml_node transp, const std::string& placa,
                   const std::string& uf, const std::string& rntc) {
    pugi::xml_node veiculo = TClassGerarXmlNfe::CriarNo(documento, "veicTransp");
    TClassGerarXmlNfe::AdicionarTag(veiculo, "placa", placa);
    TClassGerarXmlNfe::AdicionarTag(veiculo, "UF", uf);
    TClassGerarXmlNfe::AdicionarTag(veiculo, "RNTC", rntc);
    TClassGerarXmlNfe::AdicionarNo(transp, veiculo);
}

// Expects `registro` open on its first row, and adds nothing when there is none.
void GravarVolumes(pugi::xml_document& documento, pugi::xml_node transp, const SqlQuery& registro) {
    using X = TClassGerarXmlNfe;
    if (registro.Eof()) return;
    const double volumes = registro.FieldByName("QTDVOLUMES").AsFloat();
    const double pesoLiquido = registro.FieldByName("PESOLIQ").AsFloat();
    const double pesoBruto = registro.FieldByName("PESOBRUTO").AsFloat();
    const std::string especie = Campo(registro, "ESPECIE");
    const std::string marca = Campo(registro, "MARCAVOLUME");
    const std::string numeracao = Campo(registro, "NUMERACAOVOLUME");
    const std::string lacre = Campo(registro, "NUMEROLACRE");
    // One filled value is enough to justify the vol group; with nothing filled, no empty group is
    // written.
    if (!(volumes > 0 || !especie.empty() || !marca.empty() || !numeracao.empty() || pesoLiquido > 0 ||
          pesoBruto > 0 || !lacre.empty()))
        return;
    pugi::xml_node vol = X::CriarNo(documento, "vol");
    // qVol is a whole number of volumes.
    const int64_t inteiro = static_cast<int64_t>(volumes);
    // The cast drops the fraction, so 2.7 volumes give 2. A quantity of 0.5 passes the test above
    // but becomes 0 here, which yields a vol group without qVol.
    if (inteiro > 0) X::AdicionarTag(vol, "qVol", std::to_string(inteiro));
    X::AdicionarTag(vol, "esp", especie);
    X::AdicionarTag(vol, "marca", marca);
    X::AdicionarTag(vol, "nVol", numeracao);
    if (pesoLiquido > 0) X::AdicionarTag(vol, "pesoL", X::FormatarDecimal(3, pesoLiquido));
    if (pesoBruto > 0) X::AdicionarTag(vol, "pesoB", X::FormatarDecimal(3, pesoBruto));
    X::AdicionarNo(transp, vol);
    // A seal number alone already satisfies the test above, so lacres has a vol to hang from.
    if (!lacre.empty()) {
        pugi::xml_node lacres = X::CriarNo(documento, "lacres");
        X::AdicionarTag(lacres, "nLacre", lacre);
        X::AdicionarNo(vol, lacres);
    }
}

}  // namespace

// The children follow the layout's order: modFrete, transporta, veicTransp, vol. Carrier and
// vehicle depend on a carrier code in the header, while the volumes are written with or without
// one.
void GrupoTransporteNFe::GerarGrupoTransp(foundation::SqlConnection& conexao, pugi::xml_document& documento,
                                          const std::string& serie, const std::string& numero,
                                          const std::string& codEmpresa, SqlQuery& cabecalho, pugi::xml_node pai) {
    pugi::xml_node transp = CriarNo(documento, "transp");
    AdicionarTag(transp, "modFrete", ModalidadeFrete(Campo(cabecalho, "TIPOFRETE")));
    AdicionarNo(pai, transp);

    const std::string codTransportadora = Trim(Campo(cabecalho, "CODTRANSPT"));
    if (!codTransportadora.empty()) {
        SqlQuery transportadora(conexao,
                                "Select Nome,CGCCPF,CodCidade,Endereco,Numero,Bairro,Estado,InscEst,Placa From Transpt"
                                " Where CodTranspt = :PCodTranspt");
        transportadora.ParamByName("PCodTranspt").SetString(codTransportadora);
        transportadora.Open();
        const bool achou = !transportadora.Eof();
        // State and plate are kept as plain text because the vehicle step below needs them even
        // when no carrier row was found; they are then empty.
        const std::string estadoTransportadora = achou ? Trim(Campo(transportadora, "ESTADO")) : "";
        const std::string placaTransportadora = achou ? Trim(Campo(transportadora, "PLACA")) : "";
        // A code without a carrier row names nobody: no transporta rather
        // than a made-up document.
        if (achou) {
            pugi::xml_node transporta = CriarNo(documento, "transporta");
            const std::string cgcCpf = Trim(Campo(transportadora, "CGCCPF"));
            // The trimmed length decides between the tags: more than 11 characters is a CNPJ,
            // anything shorter or equal a CPF.
            if (foundation::Length(cgcCpf) > 11)
                AdicionarTag(transporta, "CNPJ", foundation::ZerosEsquerda(cgcCpf, 14));
            else
                AdicionarTag(transporta, "CPF", foundation::ZerosEsquerda(cgcCpf, 11));
            AdicionarTag(transporta, "xNome", Campo(transportadora, "NOME"));
            const std::string ie = Trim(Campo(transportadora, "INSCEST"));
            if (!ie.empty()) AdicionarTag(transporta, "IE", ie);
            AdicionarTag(transporta, "xEnder", EnderecoTransportadora(transportadora));
            AdicionarTag(transporta, "xMun", NomeCidade(conexao, Campo(transportadora, "CODCIDADE")));
            AdicionarTag(transporta, "UF", estadoTransportadora);
            AdicionarNo(transp, transporta);
        }

        // This query lives only inside the carrier block; the volumes further down open the same
        // record again on their own.
        SqlQuery registro(conexao);
        AbrirRegistroTransporte(registro, codEmpresa, numero, serie);
        if (GerarVeiculoTransporte(conexao, cabecalho)) {
            // The plate on the note's own record takes precedence over the one on the carrier's
            // row.
            const std::string placa = registro.Eof() ? "" : Trim(Campo(registro, "PLACA"));
            if (!placa.empty()) {
                const std::string ufPlaca = Trim(Campo(registro, "UFPLACA"));
                // A plate without a state borrows the carrier's, which is empty when the code has
                // no carrier row.
                GravarVeiculo(documento, transp, placa, ufPlaca.empty() ? estadoTransportadora : ufPlaca,
                              Trim(Campo(registro, "RNTC")));
            } else if (!placaTransportadora.empty()) {
                const std::string uf = EstadoVeiculo(conexao, placaTransportadora);
                const std::string rntc = Trim(RNTCVeiculo(conexao, placaTransportadora));
                // The carrier's plate counts only if the vehicle register supplies both state and
                // RNTC; with either missing, the note goes out without veicTransp. A plate from
                // the note's record has no such condition.
                if (!uf.empty() && !rntc.empty()) GravarVeiculo(documento, transp, placaTransportadora, uf, rntc);
            }
        }
    }

    SqlQuery registro(conexao);
    AbrirRegistroTransporte(registro, codEmpresa, numero, serie);
    GravarVolumes(documento, transp, registro);
}

// Tells whether the note's vehicle rule is in force for the logged branch. NFC-e and NF-e have
// separate layout versions and separate start dates, so the kind of emission is settled first.
// Both demand layout "4.00" and a reached date, and the date parameter is read only after the
// layout matches.
bool GrupoTransporteNFe::NotaTecnica15Vigente(foundation::SqlConnection& conexao) {
    auto& sessao = foundation::GetSessao();
    const std::string codEmpresa = sessao.getFilialLogada()->Codempresa;
    auto parametros = foundation::TParametrosBO::getInstancia(&conexao);
    // Both conditions are needed: the "NFC" module with the emission flag off is judged by the
    // NF-e parameters.
    const bool emissaoNFCe = sessao.getModulo() == "NFC" && sessao.links().EmissaoNFCe.load();
    if (emissaoNFCe) {
        const auto paraNFCe = parametros->getParanfce(codEmpresa);
        return paraNFCe && paraNFCe->Versaolayout == "4.00" &&
               GrupoCabecalhoNFCe::DataNotaTecnicaAtingida(parametros->getParaDiv("DATA_NT_1.5_NFCE")->CampoDate);
    }
    return parametros->getParanfe(codEmpresa)->Versaolayout == "4.00" &&
           GrupoCabecalhoNFCe::DataNotaTecnicaAtingida(parametros->getParaDiv("DATA_NT_1.5")->CampoDate);
}

// True means veicTransp may be written. Before the rule is in force the answer is true. Afterwards
// the first digit of the CFOP decides: 6102 gives false, 7102 or an empty code gives true, and 1
// or 5, operations within the state, go on to the state and municipality tests.
bool GrupoTransporteNFe::GerarVeiculoTransporte(foundation::SqlConnection& conexao, SqlQuery& cabecalho) {
    if (!NotaTecnica15Vigente(conexao)) return true;
    const std::string cfop = Trim(Campo(cabecalho, "NOP"));
    const char digito = cfop.empty() ? ' ' : cfop[0];
    if (digito == '2' || digito == '6') return false;  // interstate
    if (digito != '1' && digito != '5') return true;
    const auto filial = foundation::GetSessao().getFilialLogada();
    const std::string estados =
        foundation::TParametrosBO::getInstancia(&conexao)->getParaDiv("UF_GERAVEICULOTRANSPORTE")->CampoString;
    if (!foundation::ContemTexto(filial->Estado, estados)) return true;
    // BA skips the municipality comparison and keeps the vehicle.
    if (filial->Estado == "BA") return true;
    // The comparison below reads the branch's city, so a branch without one stops here with an
    // error. Operations settled by the earlier returns never need it.
    if (!filial->Cidade) throw foundation::Erro(GrupoCabecalhoNFCe::kErroCidadeFilial);
    SqlQuery cliente(conexao,
                     "Select Cidades.CodMunicipio From Cliente Left Join Cidades On Cidades.CodCidade = "
                     "Cliente.CodCidade Where Cliente.CodCliente = :PCodCliente");
    cliente.ParamByName("PCodCliente").SetString(Campo(cabecalho, "CODCLIENTE"));
    cliente.Open();
    // A customer that is not found compares as empty text, which differs from a filled branch code
    // and so leaves the vehicle out. Within the state, the vehicle is written when customer and
    // branch share the municipality.
    const std::string municipioCliente = cliente.Eof() ? "" : Campo(cliente, "CODMUNICIPIO");
    return municipioCliente == filial->Cidade->Codmunicipio;
}

// The state comes from the city the vehicle is registered in. The inner join means that a vehicle
// without a matching city yields no row, hence "" just like an unknown plate.
std::string GrupoTransporteNFe::EstadoVeiculo(foundation::SqlConnection& conexao, const std::string& placa) {
    SqlQuery query(conexao,
                   "Select Cidades.Estado From Veiculos Inner Join Cidades On Cidades.CodCidade = Veiculos.CodCidade "
                   "Where Veiculos.Placa = :PPlaca");
    query.ParamByName("PPlaca").SetString(placa);
    query.Open();
    return query.Eof() ? "" : Trim(Campo(query, "ESTADO"));
}

std::string GrupoTransporteNFe::RNTCVeiculo(foundation::SqlConnection& conexao, const std::string& placa) {
    SqlQuery query(conexao, "Select RNTC From Veiculos Where Placa = :PPlaca");
    query.ParamByName("PPlaca").SetString(placa);
    query.Open();
    if (query.Eof()) return "";
    const std::string rntc = Campo(query, "RNTC");
    // The stripped copy serves only to detect a placeholder: "--/" counts as no RNTC, while
    // "12-34" is returned with its hyphen as stored.
    const std::string limpo = Trim(foundation::StringReplace(foundation::StringReplace(rntc, "-", ""), "/", ""));
    return limpo.empty() ? "" : rntc;
}

// --- retained ST --------------------------------------------------------------

namespace {

// Column names that let one SQL text serve both ICMS-ST and FCP-ST. They are concatenated into the
// statement, since a parameter cannot stand for a column, so they must come from constants. The
// initialisers below are positional: reordering the fields would swap columns silently.
struct ColunasST {
    const char* compraAnterior;
    const char* vendaAnterior;
    const char* baseTransportada;
    const char* valorTransportado;
};

// Divisor that brings a purchase item's values to one unit. With QTDUNIDSAIDA 24, QUANTIDADE 2 and
// ST of 48.00, the unit value is 2.00. A zero or null QTDUNIDSAIDA falls to QUANTIDADE. The text
// relies on NFENTRI having the alias I.
const char* const kQuantidadeCompra =
    "(Case When I.QTDUNIDSAIDA > 0.000001 Then I.QTDUNIDSAIDA Else I.QUANTIDADE End)";

// Joins three sources of retained ST and keeps the latest: purchases with ST on the item, outgoing
// notes with ST, and purchases carrying ST from an earlier stage. Each branch asks for a value
// above zero and a date up to :PData. The union takes its column names from the first Select, so
// the other two must list date, base, ST, own ICMS and FCP rate in the same order.
std::string SqlUltimaOrigem(const ColunasST& c) {
    const std::string q = kQuantidadeCompra;
    const std::string compra = std::string("Select C.DT_ENTRADA As DATAORIGEM, ") +
                               "Cast(I.BASESTVALOR / " + q + " As Double Precision) As BASE, " +
                               "Cast(I." + c.compraAnterior + " / " + q + " As Double Precision) As ANTERIOR, " +
                               "Cast(I.VLRICMS / " + q + " As Double Precision) As PROPRIO, " +
                               "Cast(I.ALIQFCPUFDEST As Double Precision) As ALIQFCP " +
                               "From NFENTRC C Inner Join NFENTRI I On I.CODEMPRESA = C.CODEMPRESA And "
                               "I.CODFORNEC = C.CODFORNEC And I.NUMNF = C.NUMNF And I.SERIE = C.SERIE "
                               "Where C.CODEMPRESA = :PCodEmpresa And I.CODPROD = :PCodProd And "
                               "Coalesce(I.CODGRADE, '') = :PCodGrade And I." +
                               c.compraAnterior + " > 0 And C.DT_ENTRADA <= :PData";
    // Outgoing notes count only for operation type 'A' and when not flagged as a return of a sale
    // or of a purchase. Their values are divided by plain QUANTIDADE, as the purchase divisor does
    // not apply to NFSAIDI.
    const std::string venda = std::string("Select C.DT_EMISSAO, ") +
                              "Cast(I.VLRBASEICMSST / I.QUANTIDADE As Double Precision), " +
                              "Cast(I." + c.vendaAnterior + " / I.QUANTIDADE As Double Precision), " +
                              "Cast(I.VLRICMS / I.QUANTIDADE As Double Precision), " +
                              "Cast(I.ALIQFCPUFDEST As Double Precision) " +
                              "From NFSAIDC C Inner Join CDOPERC O On O.CODOPER = C.CODOPER "
                              "Inner Join NFSAIDI I On I.CODEMPRESA = C.CODEMPRESA And I.NUMNF = C.NUMNF And "
                              "I.SERIE = C.SERIE "
                              "Where C.CODEMPRESA = :PCodEmpresa And O.TPOPERACAO = 'A' And "
                              "Coalesce(O.DEVVENDA, 'N') <> 'S' And Coalesce(O.DEVCMP, 'N') <> 'S' And "
                              "I.CODPROD = :PCodProd And Coalesce(I.CODGRADE, '') = :PCodGrade And I." +
                              c.vendaAnterior + " > 0 And C.DT_EMISSAO <= :PData";
    // Same tables as the first branch, but with the earlier stage's base and value, and with the
    // FCP rate from its own column.
    const std::string transportado = std::string("Select C.DT_ENTRADA, ") +
                                     "Cast(I." + c.baseTransportada + " / " + q + " As Double Precision), " +
                                     "Cast(I." + c.valorTransportado + " / " + q + " As Double Precision), " +
                                     "Cast(I.VLRICMS / " + q + " As Double Precision), " +
                                     "Cast(I.ALIQUOTAFCPSTANTERIOR As Double Precision) " +
                                     "From NFENTRC C Inner Join NFENTRI I On I.CODEMPRESA = C.CODEMPRESA And "
                                     "I.CODFORNEC = C.CODFORNEC And I.NUMNF = C.NUMNF And I.SERIE = C.SERIE "
                                     "Where C.CODEMPRESA = :PCodEmpresa And I.CODPROD = :PCodProd And "
                                     "Coalesce(I.CODGRADE, '') = :PCodGrade And I." +
                                     c.valorTransportado + " > 0 And C.DT_ENTRADA <= :PData";
    // Order By 1 sorts by the date column: with a purchase on the 10th, a sale on the 15th and a
    // carried value on the 12th, the sale's row is returned.
    return "Select First 1 * From (" + compra + " Union All " + venda + " Union All " + transportado +
           ") T Order By 1 Desc";
}

// ST recorded apart from the purchase invoice, matched to the item down to ID_ITEM and brought to
// one unit. It returns no ALIQFCP column, and it takes no :PData parameter, which Buscar allows
// for.
std::string SqlSTForaDaNota() {
    const std::string q = kQuantidadeCompra;
    return "Select First 1 Cast(S.BASESTFORANF / " + q + " As Double Precision) As BASE, " +
           "Cast(S.VALORSTFORANF / " + q + " As Double Precision) As ANTERIOR, " +
           "Cast(I.VLRICMS / " + q + " As Double Precision) As PROPRIO " +
           "From NFENTRC C Inner Join NFENTRI I On I.CODEMPRESA = C.CODEMPRESA And I.CODFORNEC = C.CODFORNEC And "
           "I.NUMNF = C.NUMNF And I.SERIE = C.SERIE "
           "Inner Join NFENTRIICMSST S On S.CODEMPRESA = I.CODEMPRESA And S.CODFORNEC = I.CODFORNEC And "
           "S.NUMNF = I.NUMNF And S.CODPROD = I.CODPROD And S.CODGRADE = Coalesce(I.CODGRADE, '') And "
           "S.ID_ITEM = I.ID_ITEM "
           "Where C.CODEMPRESA = :PCodEmpresa And I.CODPROD = :PCodProd And Coalesce(I.CODGRADE, '') = :PCodGrade "
           "And S.VALORSTFORANF > 0 "
           "Order By C.DT_ENTRADA Desc";
}

// Opening-stock values, from the latest row starting on or before the date. Only the base is
// divided: PRECOMEDIO 500.00 with QUANTIDADE 20 gives 25.00, and a quantity of zero or less
// divides by 1. The two ICMS values are used as stored.
const char* const kSqlImplantacao =
    "Select First 1 "
    "Cast(PRECOMEDIO / (Case When QUANTIDADE > 0 Then QUANTIDADE Else 1 End) As Double Precision) As BASE, "
    "Cast(VLRICMSSTIMPLANTACAO As Double Precision) As ANTERIOR, "
    "Cast(VLRICMSOPIMPLANTACAO As Double Precision) As PROPRIO "
    "From INCIEST Where CODEMPRESA = :PCodEmpresa And CODPROD = :PCodProd And CODGRADE = :PCodGrade "
    "And DATAINICIO <= :PData Order By DATAINICIO Desc";

// Binds the common parameters, opens the query and leaves it on its first row, ready to be read
// when the result is true.
bool Buscar(SqlQuery& query, const std::string& codEmpresa, const std::string& produto, const std::string& grade,
            const foundation::DateTime& data) {
    query.ParamByName("PCodEmpresa").SetString(codEmpresa);
    query.ParamByName("PCodProd").SetString(produto);
    query.ParamByName("PCodGrade").SetString(grade);
    // The date is bound only where the statement mentions it; the search is case-sensitive, so a
    // new statement has to spell the parameter exactly this way.
    if (query.SQL().find(":PData") != std::string::npos) query.ParamByName("PData").SetDateTime(data);
    query.Open();
    return !query.Eof();
}

}  // namespace

// Order of preference: latest movement, ST outside the invoice, opening stock. The outputs are
// assigned only when a row is found, so callers must set them to their defaults first; all amounts
// written by the first two sources are per unit.
void GrupoTransporteNFe::ValoresSTRetido(foundation::SqlConnection& conexao, double& baseUnitaria,
                                         double& stAnterior, const foundation::DateTime& dataEmissao,
                                         const std::string& produto, const std::string& grade, bool modoFCP,
                                         double& aliquotaFCP, double& icmsProprio) {
    static const ColunasST kICMS = {"VALORSUBSTRIB", "VLRICMSST", "VLRBASEICMSSTANTERIOR", "VLRICMSSTANTERIOR"};
    static const ColunasST kFCP = {"VALORFCPST", "VALORFCPST", "VLRBASEFCPSTANTERIOR", "VLRFCPSTANTERIOR"};
    try {
        const std::string codEmpresa = foundation::GetSessao().getFilialLogada()->Codempresa;
        // Reads the three columns all statements share. The FCP rate stays outside because only
        // the first statement returns it.
        const auto copiar = [&](const SqlQuery& q) {
            baseUnitaria = q.FieldByName("BASE").AsFloat();
            stAnterior = q.FieldByName("ANTERIOR").AsFloat();
            icmsProprio = q.FieldByName("PROPRIO").AsFloat();
        };
        SqlQuery ultima(conexao, SqlUltimaOrigem(modoFCP ? kFCP : kICMS));
        if (Buscar(ultima, codEmpresa, produto, grade, dataEmissao)) {
            copiar(ultima);
            aliquotaFCP = ultima.FieldByName("ALIQFCP").AsFloat();
            return;
        }
        // The two remaining sources hold ICMS-ST values, which must not be passed off as FCP-ST.
        if (modoFCP) return;
        SqlQuery foraDaNota(conexao, SqlSTForaDaNota());
        if (Buscar(foraDaNota, codEmpresa, produto, grade, dataEmissao)) {
            copiar(foraDaNota);
            return;
        }
        SqlQuery implantacao(conexao, kSqlImplantacao);
        if (Buscar(implantacao, codEmpresa, produto, grade, dataEmissao)) copiar(implantacao);
    } catch (const std::exception&) {
        // Every standard exception raised above, from the session lookup to the queries, reaches
        // the caller as this one message.
        throw foundation::Erro("Houve um problema no calculo do ST Retido na nota.");
    }
}

// --- apportionment ------------------------------------------------------------

double GrupoTransporteNFe::ProporcaoItem(foundation::SqlConnection& conexao, const std::string& codEmpresa,
                                         bool somenteICMS, double valor, const std::string& grade,
                                         const std::string& produto, const std::string& serie,
                                         const std::string& numero, int idItem) {
    // Both queries below share this filter, so the item is measured against a total of the same
    // set: no products of type 'S' and, with `somenteICMS`, only items with an ICMS rate above
    // zero.
    const std::string base =
        std::string("From NFSAIDI I Inner Join PRODUTO P On P.CODPROD = I.CODPROD "
                    "Where I.CODEMPRESA = :PCodEmpresa And I.NUMNF = :PNumNF And I.SERIE = :PSerie "
                    "And Coalesce(P.TIPOPROD, '') <> 'S'") +
        (somenteICMS ? " And I.ALIQICM > 0" : "");
    const auto ligar = [&](SqlQuery& q) {
        q.ParamByName("PCodEmpresa").SetString(codEmpresa);
        q.ParamByName("PNumNF").SetString(numero);
        q.ParamByName("PSerie").SetString(serie);
    };
    // A positive `idItem` pins the exact line. Without it, a product that appears twice in the
    // note is represented by its line with the lowest ID_ITEM.
    SqlQuery item(conexao, "Select I.TOTALRATEADO " + base +
                               " And I.CODPROD = :PCodProd And Coalesce(I.CODGRADE, '') = :PCodGrade" +
                               (idItem > 0 ? " And I.ID_ITEM = :PIdItem" : "") + " Order By I.ID_ITEM");
    ligar(item);
    if (idItem > 0) item.ParamByName("PIdItem").SetInteger(idItem);
    item.ParamByName("PCodProd").SetString(produto);
    item.ParamByName("PCodGrade").SetString(grade);
    item.Open();
    // An item the filter excludes, such as one without an ICMS rate under `somenteICMS`, takes no
    // share.
    if (item.Eof()) return 0;
    SqlQuery total(conexao, "Select Sum(I.TOTALRATEADO) As TOTAL " + base);
    ligar(total);
    total.Open();
    // With `valor` 10.00, an item of 30.00 and a total of 120.00, the share is 2.50. No rounding
    // is done in this method, so a caller that writes cents must settle the remainder itself.
    return valor * foundation::TFuncoes::Dividir(item.FieldByName("TOTALRATEADO").AsFloat(),
                                                 total.FieldByName("TOTAL").AsFloat());
}

}  // namespace emission
