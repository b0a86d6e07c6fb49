/*
 * Describes one product in memory, from its own columns to the records read from related tables.
 * TProdutoDaoImpl fills the column members, derives TipoEstoque from three of them and then
 * replaces the owned sub-records with what their lookups return. Columns are matched by name
 * through Properties(), so a new one needs a member here and an entry there. The unique_ptr
 * members make TProduto movable but not copyable.
 */
#pragma once
// The product master record (PRODUTO) with what hangs from it: the price
// of one branch, tax and service details, units and barcodes, special
// prices and the fiscal classification.
#include <memory>
#include <string>

#include "foundation/database/property_table.h"
#include "foundation/erp/clasfisc.h"
#include "foundation/erp/precofilial.h"
#include "foundation/erp/precos_diferenciados.h"
#include "foundation/erp/produnid.h"
#include "foundation/erp/produtodetalhe.h"
#include "foundation/util/date_time.h"

namespace foundation {

// Stock-control kind of a product (TipoEstoque).
enum TTipoEstoque : int {
    // Zero is a real kind, the lot, not a neutral value; that is why TipoEstoque starts as
    // teNormal and not as 0.
    teLote = 0,
    teSerie = 1,
    teNormal = 2,
    teGrade1 = 3,
    teGrade2 = 4,
    teGrade3 = 5,
};

// A short search fills just the columns of the short set, and a provisional product still fewer;
// the remaining members then hold the defaults below, which a reader can't tell from stored zeros
// or blanks.
struct TProduto {
    // Columns of PRODUTO, one property each (see Properties()). A column
    // that an older ERP lacks keeps the value given here.
    std::string Codprod;
    std::string Ativo;
    std::string Referencia;
    std::string Reffabricante;
    std::string Descricao;
    std::string Descricao2;
    std::string Descricao3;
    std::string Codgrupo;
    std::string Codsubgrupo;
    // A provisional product gets "R" or "S" here, depending on the first letter of the value
    // searched.
    std::string Tipoprod;
    double Estminimo = 0;
    int Diasestminimo = 0;
    double Estmaximo = 0;
    int Diasestmaximo = 0;
    // When this is empty the classification lookup is skipped and Clasfisc keeps its default
    // record.
    std::string Codclasfis;
    double Aliqipi = 0;
    double Aliqiss = 0;
    // Four sets of the same five columns, told apart by the suffixes 00 to 03.
    double Aliqicmsreg00 = 0;
    double Baseicmsreg00 = 0;
    std::string Codtribut00;
    std::string Mensagem00;
    int MotivoDesoneracao00 = 0;
    double Aliqicmsreg01 = 0;
    double Baseicmsreg01 = 0;
    std::string Codtribut01;
    std::string Mensagem01;
    int MotivoDesoneracao01 = 0;
    double Aliqicmsreg02 = 0;
    double Baseicmsreg02 = 0;
    std::string Codtribut02;
    std::string Mensagem02;
    int MotivoDesoneracao02 = 0;
    double Aliqicmsreg03 = 0;
    double Baseicmsreg03 = 0;
    std::string Codtribut03;
    std::string Mensagem03;
    int MotivoDesoneracao03 = 0;
    std::string Substrib;
    double Lucrosubstrib = 0;
    double Comissao = 0;
    std::string Embalagem;
    std::string Codlocal;
    std::string Codfabric;
    double Peso = 0;
    std::string Unidadeent;
    std::string Unidadesaida;
    // The full fill turns 0 into 1 here and an empty Multdivide into "M"; the short fill touches
    // neither, so there they stay 0 and empty.
    double Fatorconversao = 0;
    std::string Multdivide;
    // Three sets numbered 1 to 3; the matching Nota_ult_ent1 to Nota_ult_ent3 stand apart, further
    // down.
    double Pr_ult_ent1 = 0;
    DateTime Data_ult_ent1;
    double Quant_ult_ent1 = 0;
    std::string Fornec_ult_ent1;
    double Pr_ult_ent2 = 0;
    DateTime Data_ult_ent2;
    double Quant_ult_ent2 = 0;
    std::string Fornec_ult_ent2;
    double Pr_ult_ent3 = 0;
    DateTime Data_ult_ent3;
    double Quant_ult_ent3 = 0;
    std::string Fornec_ult_ent3;
    double Dvv = 0;
    double Lucro = 0;
    double Sugestao = 0;
    // The product's own price. Precofilial and the items of Produnid carry prices too, and loading
    // does not merge them: the caller decides which one applies.
    double Preco = 0;
    std::string Prodbloqueado;
    std::string Campolivre1;
    std::string Campolivre2;
    std::string Campolivre3;
    std::string Campolivre4;
    std::string Principalfornec;
    std::string Nota_ult_ent1;
    std::string Nota_ult_ent2;
    std::string Nota_ult_ent3;
    // Read with Controlelote and Grade to work out TipoEstoque; changing one of the three later
    // does not update it until CalcularTipoEstoque is called again.
    std::string Controleserie;
    std::string Codprodbaixa;
    double Fatorconvbaixa = 0;
    std::string Multdivbaixa;
    std::string Codfrete;
    DateTime Dt_cadastro;
    std::string Descricaopreco;
    double Preco2 = 0;
    std::string Descricaopreco2;
    double Preco3 = 0;
    std::string Descricaopreco3;
    double Lucro2 = 0;
    double Lucro3 = 0;
    std::string Itemportaria790;
    std::string Enviado;
    double Precodolar = 0;
    DateTime Data_ult_alteracao;
    double Percperda = 0;
    double Precopromo = 0;
    DateTime Datainipromo;
    DateTime Datafimpromo;
    std::string Substribsaida;
    double Percbasesubstribsaida = 0;
    double Percicmssubstribsaida = 0;
    std::string Temsubitens;
    std::string Codsegmentosubtribsaida;
    double Aliqicmsdiversos = 0;
    double Baseicmsdiversos = 0;
    std::string Codtributdiversos;
    std::string Mensagemdiversos;
    int MotivoDesoneracaoDiversos = 0;
    std::string Tipodiversos;
    std::string Contacxa;
    double Percicmmargemlucro = 0;
    double Aliqinternaicmlucro = 0;
    std::string Segmentoicmlucro;
    std::string Segmentoicmdiversos;
    // A second set of the five columns that start at Aliqicmsdiversos; Tipodiversos has no twin
    // here.
    double Aliqicmsdiversos2 = 0;
    double Baseicmsdiversos2 = 0;
    std::string Codtributdiversos2;
    std::string Mensagemdiversos2;
    int MotivoDesoneracaoDiversos2 = 0;
    std::string Controlelote;
    int Grade = 0;
    std::string Aceitaprecozero;
    double Vlrcobraroper = 0;
    double Comissaovlr = 0;
    int Garantia = 0;
    double Aliqicmspdv = 0;
    double Custodolar = 0;
    double Lucro4 = 0;
    std::string Descricaopreco4;
    double Preco4 = 0;
    std::string Prodbalanca;
    // Sets r1 to r3 stand here and r4 comes after Unidademultiplo, while the Percivasubstribsaida
    // members that go with the numbers are grouped still further down.
    std::string Substribsaidar1;
    double Percbasesubstribsaidar1 = 0;
    double Percicmssubstribsaidar1 = 0;
    std::string Substribsaidar2;
    double Percbasesubstribsaidar2 = 0;
    double Percicmssubstribsaidar2 = 0;
    std::string Substribsaidar3;
    double Percbasesubstribsaidar3 = 0;
    double Percicmssubstribsaidar3 = 0;
    int Tipomedicamento = 0;
    double Descpercpadrao = 0;
    double Lucroprevisto = 0;
    double Redutor = 0;
    double Descontomaximo = 0;
    std::string Itemportariaforauf;
    DateTime Data_ult_reajuste;
    double Preco_anterior = 0;
    std::string Observacao;
    std::string Codvolume;
    std::string Fracionado;
    std::string Codgeneroitem;
    double Custooperc = 0;
    double Perc_iva = 0;
    double Valoripi = 0;
    std::string Tipoentrega;
    double Liminiloteentrega = 0;
    double Limfimloteentrega = 0;
    std::string Consideracomissao;
    double Multiplo = 0;
    std::string Unidademultiplo;
    std::string Substribsaidar4;
    double Percbasesubstribsaidar4 = 0;
    double Percicmssubstribsaidar4 = 0;
    std::string Tipolista;
    // Held as a number, so leading zeros are lost: 0123 comes back as 123.
    double CodRegistroAnvisa = 0;
    std::string Codprodproducao;
    std::string Farmaciapopular;
    std::string Cfopdentrouf;
    std::string Cfopforauf;
    std::string Codprodpai;
    std::string Codfamilia;
    std::string Codtipoproduto;
    std::string Codprodanp;
    DateTime Version;
    std::string Agrotoxico;
    std::string Codigomapa;
    std::string Codigoembalagem;
    int Etqprecobase = 0;
    int Etqparcelamento = 0;
    double Etqtxmes = 0;
    std::string Etqinftxmes;
    std::string Etqinfprecobase;
    std::string Etqinfprecoaprazo;
    std::string Etqinftxdia;
    double Percivasubstribsaida = 0;
    double Percivasubstribsaida1 = 0;
    double Percivasubstribsaida2 = 0;
    double Percivasubstribsaida3 = 0;
    double Percivasubstribsaida4 = 0;
    int Idprodutojava = 0;
    std::string Tiposinc;
    int Importaprodecom = 0;
    int Idprodutoecom = 0;
    std::string IAT;
    std::string CodNatReceita;
    int IdNatReceita = 0;
    std::string CodCEST;
    std::string CodEnqIpi;
    int TipoEqpReducaoBaseDifal = 0;
    std::string CodSelfColor;
    std::string CodShotColor;
    double Markuppreco1 = 0;
    double Markuppreco2 = 0;
    double Markuppreco3 = 0;
    double Markuppreco4 = 0;
    // Starts at 1, not 0, so a provisional product, which has no row to read, carries 1;
    // EnviarGTIN below does the same.
    int EscalaRelevante = 1;
    double PercGasNaturalInternacional = 0;
    double Conversaoetiquetadeprecos = 0;
    std::string Unidadeaposconverter;
    double PercGLPDerivado = 0;
    double PercGasNatural = 0;
    int IdImpostoProdutoJava = 0;
    std::string CodigoEXTIPI;
    double PercMaxAcrescimo = 0;
    int ImportarParaLandix = 0;
    int IntegraCatalogoDigital = 0;
    int Id_Marca = 0;
    int EnviarGTIN = 1;
    int Solicita_Quantidade_Adicional = 0;
    double PercPadraoDiferimento = 0;
    std::string HoraInicPromocao;
    double PercMvaNaoContribuinte = 0;

    // Worked out at every load from Controleserie, Controlelote and Grade.
    int TipoEstoque = teNormal;
    // The grade through which the product was found (grade step only).
    std::string CodGradePesquisa;

    // Owned sub-records; null when the lookup found no row for them.
    std::unique_ptr<TPrecofilial> Precofilial = std::make_unique<TPrecofilial>();
    // A default record here means that the detail was not asked for, and null that it was looked
    // up and not found. Test the pointer before use, since the lookup result replaces the default
    // either way.
    std::unique_ptr<TProdutodetalhe> Produtodetalhe = std::make_unique<TProdutodetalhe>();
    // Starts as null, so null can mean that no lookup ran, as after a short search, or that it
    // found no unit.
    std::unique_ptr<TColProdunid> Produnid;
    // Holds just the prices in force on the session date, both end dates included, not the
    // product's whole price history.
    std::unique_ptr<TColPrecosespeciais> Precosespeciais;
    // Keeps this default record when Codclasfis is empty; otherwise it takes the lookup's result.
    std::unique_ptr<TClasfisc> Clasfisc = std::make_unique<TClasfisc>();

    // The stock-control kind of the current flags: serial number before
    // lot, then the grade kind; anything else is plain stock.
    static int CalcularTipoEstoque(const std::string& controleserie, const std::string& controlelote, int grade);

    // The search also builds its column list from this table, leaving out a property marked
    // optional when the database lacks the column.
    static const PropertyTable& Properties();
};

}  // namespace foundation
