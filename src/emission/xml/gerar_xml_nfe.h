#pragma once
#include <filesystem>
#include <string>

#include <pugixml.hpp>

#include "emission/xml/para_nfe.h"
#include "foundation/util/date_time.h"

namespace foundation {
class SqlConnection;
class SqlQuery;
}  // namespace foundation

namespace emission {

// Building blocks of every NF-e and NFC-e document: element and attribute
// creation, the one rule that leaves empty and zero values out, the number,
// date and text formats of the national layout, the access key's check
// digit and its repairs, state codes, GTIN and SEFAZ status tests, and a
// few small database look-ups shared by the emission steps. No state.
class TClassGerarXmlNfe {
public:
    // --- elements -------------------------------------------------------
    // A new element. pugixml has no detached nodes: the element waits at
    // the document's top level until AdicionarNo moves it under its parent.
    static pugi::xml_node CriarNo(pugi::xml_document& documento, const std::string& nome);
    // Makes `filho` the last child of `pai` (both of the same document).
    static void AdicionarNo(pugi::xml_node pai, pugi::xml_node filho);
    static void AdicionarAtributo(pugi::xml_node elemento, const std::string& nome, const std::string& valor);
    // The nItem of the item whose det is being written (it waits at the
    // document's top level until it joins infNFe); 0 outside an item.
    static int ItemEmMontagem(const pugi::xml_document& documento);
    // Appends <nome>valor trimmed</nome> to `pai`, or nothing:
    // - an empty value or "0.000" is left out, except for cEANTrib, cEAN,
    //   IE, CNPJ, CPF and idEstrangeiro;
    // - "0.00" is left out when `gravarZero` is false;
    // - a value of blanks only is left out when `gravarVazio` is false.
    // Values are compared as texts ("0" and "0.0000" are ordinary values).
    static void AdicionarTag(pugi::xml_node pai, const std::string& nome, const std::string& valor,
                             bool gravarZero = true, bool gravarVazio = true);

    // --- numbers --------------------------------------------------------
    // `valor` with exactly `decimais` places ("." separator, no thousands
    // separator, at least one integer digit); no point when decimais is 0.
    static std::string FormatarDecimal(int decimais, double valor);
    // `valor` cut (never rounded) to `decimais` places: 1.239 -> 1.23.
    static double TruncarDecimais(int decimais, double valor);

    // --- dates ----------------------------------------------------------
    static std::string FormatarData(const foundation::DateTime& data);  // "YYYY-MM-DD"; "" for null
    // "2024-03-05T14:07:09-03:00" -> 05/03/2024 14:07:09 (the zone is
    // ignored; a text with the date only gives midnight). Raises
    // foundation::Erro on a text that is no date and time.
    static foundation::DateTime ConverterDataHoraXML(const std::string& texto);

    // --- texts ----------------------------------------------------------
    static std::string SomenteNumeros(const std::string& texto);
    // Drops leading characters until the first of "123456789".
    static std::string RemoverZerosEsquerda(const std::string& texto);
    // Trims, replaces accented letters by plain ones and drops the symbols
    // SEFAZ rejects (& ; " ' and a set of Latin-1 signs). Works on
    // characters of the UTF-8 text.
    static std::string RemoverAcentos(const std::string& texto);
    // The text between the end of the first `abre` and the first `fecha`;
    // `seAusente` when either marker is missing.
    static std::string TextoEntreTags(const std::string& abre, const std::string& fecha, const std::string& texto,
                                      const std::string& seAusente = "");

    // --- access key -----------------------------------------------------
    // Modulus-11 check digit of the key's digits (the 43 first ones of a
    // key): weights 2..9 from the right, remainder 0 or 1 gives "0".
    // Raises foundation::Erro on a character that is not a digit.
    static std::string DigitoVerificadorChave(const std::string& chave);
    // The key with tpEmis (position 35) replaced and a new check digit.
    // Raises foundation::Erro unless the key has 44 digits and tpEmis is one digit.
    static std::string RecalcularChave(const std::string& chave, const std::string& tipoEmissao);
    // Puts the emission's YYMM and the issuer's CNPJ into the key when
    // they differ, with a new check digit; a right key comes back as given.
    // Raises foundation::Erro unless the key has 44 digits, the CNPJ 14
    // digits and the date is set.
    static std::string CorrigirChaveAcesso(const std::string& chave, const std::string& cnpj,
                                           const foundation::DateTime& dataEmissao);
    // "4317 1207 3646 ..." (eleven groups of four digits).
    static std::string FormatarChaveAcesso(const std::string& chave);

    // IBGE code of a state abbreviation (exact, upper case); 0 when unknown.
    static int CodigoIBGEUF(const std::string& uf);
    // The chosen code when it is all digits of length 8, 12, 13 or 14; else "".
    static std::string ValidarGTIN(bool usarAlternativo, const std::string& codigo, const std::string& alternativo);

    // --- SEFAZ status codes (exact texts) -------------------------------
    static bool CStatAutorizado(const std::string& cStat);  // "100", "150"
    static bool NotaAutorizada(const std::string& cStat);   // same as CStatAutorizado
    static bool CStatDenegado(const std::string& cStat);    // "301", "302", "303"
    // The first cStat from "<retEvento" on (from the start when there is
    // no "<retEvento"); "" without one.
    static std::string CStatEvento(const std::string& resposta);
    // CStatEvento is "135" or "101".
    static bool EventoRegistrado(const std::string& resposta);

    // --- files and platform ---------------------------------------------
    // Removes every xmlns="" from the file, rewriting it in place.
    static void RemoverXmlnsVazio(const std::filesystem::path& arquivo);
    // Version of the XML parser used for schema checks (libxml2), or "".
    static std::string VersaoMSXML();
    // Deletes the file when it exists; a failure is ignored.
    static void ApagarArquivo(const std::filesystem::path& arquivo);

    // --- database -------------------------------------------------------
    // Next batch number from generator G_IDLOTENFE, as text; on failure the
    // failure's message instead (callers convert and report). Never ends
    // a transaction it did not start.
    static std::string ProximoLote(foundation::SqlConnection& conexao);
    static std::string DescricaoOperacao(foundation::SqlConnection& conexao, const std::string& codOperacao);
    static std::string NomeCidade(foundation::SqlConnection& conexao, const std::string& codCidade);
    static std::string EstadoFilial(foundation::SqlConnection& conexao, const std::string& codEmpresa);
    // tipo 1: INDEXIGIBILIDADEISS, tipo 2: INDINCENTIVOFISCAL; else "".
    static std::string IndicadoresISSFilial(foundation::SqlConnection& conexao, const std::string& codEmpresa,
                                            int tipo);
    // Fills `paraNFe` from the company's PARANFE record of the parameter
    // service, read on `conexao` (cleared first; stays cleared without a row).
    static void CarregarParaNFe(foundation::SqlConnection& conexao, const std::string& codEmpresa,
                                TParaNFe& paraNFe);
    // Walks the item query from its first row (running it again): true at the first item with
    // AliqIss > 0; with modo "1" true at the first item of any rate.
    static bool VerificarItensISS(foundation::SqlQuery& itens, const std::string& modo);
    // Installs the support files beside the program (TAtualizarNFe).
    static void AtualizarArquivosApoio(foundation::SqlConnection& conexao, const std::string& codEmpresa);
};

}  // namespace emission
