/*
 * Builds the QR code URL of an NFC-e from its signed XML. The needed values are collected in one
 * walk of the tree, the QR code version comes from the VERSAOQRCODE parameter, and both are joined
 * with the access key and closed with a SHA-1 hash that also covers the CSC. Version "2" gives a
 * list separated by bars; any other version gives named parameters. Failures while reading the XML
 * or the version are shown to the user and not raised, so a URL is returned even then, built from
 * whatever was read.
 */
#include "emission/xml/nfce/qrcode_nfce.h"

#include <openssl/sha.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <exception>

#include "foundation/parameters/parametros_bo.h"
#include "foundation/pdv/controle_nfce.h"
#include "foundation/ui/exibir_mensagem.h"
#include "foundation/util/errors.h"
#include "foundation/util/texto.h"

namespace emission {

namespace {

// Turns an access key written in spaced blocks into a continuous one, which the fixed position of
// tpEmis relies on. Only the space character is removed, not tabs or line breaks.
std::string SemBrancos(const std::string& texto) {
    std::string saida;
    for (char c : texto)
        if (c != ' ') saida += c;
    return saida;
}

// The CSC identifier as a number turned back into text: "000001" -> "1";
// "0" when it is no number.
std::string IdentificadorV2(const std::string& idToken) {
    const std::string texto = foundation::Trim(idToken);
    long long valor = 0;
    const char* fim = texto.data() + texto.size();
    auto [ptr, ec] = std::from_chars(texto.data(), fim, valor);
    // The whole text has to be a number: "12a" stops before `fim`, and a value too large for long
    // long sets `ec`, so both give "0".
    if (texto.empty() || ec != std::errc() || ptr != fim) return "0";
    return std::to_string(valor);
}

// What the QR code reads of the signed note: an element's name and the
// name its parent must have ("" for any).
struct Alvo {
    const char* nome;
    const char* pai;
};
// Sizes the value array of each recursion level. Each name is also one bit of an unsigned mask, so
// the limit must not outgrow that type.
constexpr size_t kMaxAlvos = 8;

// BuscarValorNo for several names in one walk of the tree: each name's
// value follows the same rules (the last match in document order, a match
// not descended for its own name, an empty value found deeper not kept),
// so a note of many items is walked once instead of once per name.
void BuscarValores(pugi::xml_node no, const Alvo* alvos, size_t quantos, unsigned ativos, std::string* valores) {
    for (pugi::xml_node filho = no.first_child(); filho; filho = filho.next_sibling()) {
        if (filho.type() != pugi::node_element) continue;
        const char* nome = filho.name();
        unsigned descer = 0;
        for (size_t k = 0; k < quantos; ++k) {
            // `ativos` has one bit for each name still sought in this branch; a name matched
            // higher up is no longer looked for below.
            if (!(ativos & (1u << k))) continue;
            // The parent test uses `no`, whose children are being walked: a CPF directly under
            // dest is taken, one under another element is not. A match overwrites the earlier
            // value even when its own text is empty.
            if (std::strcmp(alvos[k].nome, nome) == 0 && (!*alvos[k].pai || std::strcmp(alvos[k].pai, no.name()) == 0))
                valores[k] = filho.text().get();
            else
                descer |= 1u << k;
        }
        if (!descer || !filho.first_child()) continue;
        // Each level below fills its own array, so that an empty result can be recognised and does
        // not wipe out a value already found.
        std::string internos[kMaxAlvos];
        BuscarValores(filho, alvos, quantos, descer, internos);
        for (size_t k = 0; k < quantos; ++k)
            if ((descer & (1u << k)) && !internos[k].empty()) valores[k] = std::move(internos[k]);
    }
}

std::string Maiusculas(std::string texto) {
    // The parameter is unsigned char because toupper is undefined for negative values, which a
    // plain char can hold.
    std::transform(texto.begin(), texto.end(), texto.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return texto;
}

}  // namespace

// Searches below `no`, never `no` itself, and keeps the last match. BuscarValores repeats these
// rules for several names, so a change here has to be made there as well.
std::string TQRCodeNFCe::BuscarValorNo(pugi::xml_node no, const std::string& nome, const std::string& pai) {
    std::string valor;
    for (pugi::xml_node filho : no.children()) {
        if (filho.type() != pugi::node_element) continue;
        if (nome == filho.name() && (pai.empty() || pai == filho.parent().name())) {
            valor = filho.text().get();
            continue;  // a match is not descended
        }
        const std::string interno = BuscarValorNo(filho, nome, pai);
        if (!interno.empty()) valor = interno;
    }
    return valor;
}

std::string TQRCodeNFCe::BuscarValorXML(const pugi::xml_document& documento, const std::string& nome,
                                        const std::string& pai) {
    return BuscarValorNo(documento.document_element(), nome, pai);
}

DadosQRCode TQRCodeNFCe::LerDadosQRCode(const std::string& xmlAssinado) {
    DadosQRCode dados;
    try {
        if (xmlAssinado.empty()) throw foundation::Erro("XML de envio não carregado!");
        pugi::xml_document documento;
        const pugi::xml_parse_result lido = documento.load_string(xmlAssinado.c_str());
        if (!lido) throw foundation::Erro(lido.description());
        // The positions here are the indexes read from `valores` below, so the two must change
        // together. vICMS also occurs in the items; the last match wins, and the layout places the
        // totals after the items.
        static constexpr Alvo kAlvos[] = {{"dhEmi", ""}, {"tpAmb", ""}, {"CPF", "dest"}, {"CNPJ", "dest"},
                                          {"vICMS", ""}, {"vNF", ""}, {"DigestValue", ""}};
        constexpr size_t kQuantos = sizeof kAlvos / sizeof kAlvos[0];
        static_assert(kQuantos <= kMaxAlvos);
        std::string valores[kMaxAlvos];
        // With seven names the mask is (1 << 7) - 1 = 127, so all of them are sought from the root
        // down.
        BuscarValores(documento.document_element(), kAlvos, kQuantos, (1u << kQuantos) - 1, valores);
        dados.dhEmi = std::move(valores[0]);
        dados.tpAmb = std::move(valores[1]);
        // The CPF has priority and the CNPJ is the fallback. With neither, the field is empty and
        // the URL gets no cDest.
        dados.documentoConsumidor = valores[2].empty() ? std::move(valores[3]) : std::move(valores[2]);
        dados.vICMS = std::move(valores[4]);
        dados.vNF = std::move(valores[5]);
        dados.digestValue = std::move(valores[6]);
    } catch (const std::exception& e) {
        foundation::ExibirMensagem(std::string("Erro ao processar emissão de DANFE!\r") + e.what(),
                                   foundation::ui::TipoMensagem::Erro, foundation::ui::BotoesMensagem::Ok);
    }
    return dados;
}

// Writes two digits per byte, high half first: "2A" becomes "3241". The bytes are read as unsigned
// so that those from 0x80 up do not give a negative index.
std::string TQRCodeNFCe::TextoParaHex(const std::string& texto, bool minusculas) {
    static const char maiusc[] = "0123456789ABCDEF";
    static const char minusc[] = "0123456789abcdef";
    const char* digitos = minusculas ? minusc : maiusc;
    std::string saida;
    saida.reserve(texto.size() * 2);
    for (unsigned char c : texto) {
        saida += digitos[c >> 4];
        saida += digitos[c & 0x0F];
    }
    return saida;
}

std::string TQRCodeNFCe::SHA1Hex(const std::string& texto) {
    unsigned char resumo[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(texto.data()), texto.size(), resumo);
    // The digest is 20 raw bytes and may contain zeros, so its length is passed explicitly; the
    // result has 40 digits.
    return TextoParaHex(std::string(reinterpret_cast<const char*>(resumo), SHA_DIGEST_LENGTH), true);
}

// The CSC goes into the hash input only and is not written into the URL.
std::string TQRCodeNFCe::HashQRCode(const std::string& parametros, const std::string& csc) {
    return Maiusculas(SHA1Hex(parametros + csc));
}

std::string TQRCodeNFCe::MontarUrlQRCode(const DadosQRCode& dados, const std::string& chaveAcesso,
                                         const std::string& idToken, const std::string& csc,
                                         const std::string& urlBase) {
    const std::string chave = SemBrancos(chaveAcesso);
    // The 35th digit of the access key is the emission type. A shorter key leaves it empty, which
    // is then handled as not offline.
    const std::string tpEmis = chave.size() >= 35 ? chave.substr(34, 1) : std::string();

    if (dados.versaoQRCode == "2") {
        std::string parametros = chave + "|" + dados.versaoQRCode + "|" + dados.tpAmb + "|";
        // Type "9" is offline emission, which adds the day, the total and the digest. The day is
        // cut from dhEmi: "2024-05-17T10:00:00" gives "17".
        if (tpEmis == "9") {
            const std::string dia = dados.dhEmi.size() >= 10 ? dados.dhEmi.substr(8, 2) : std::string();
            // The national manual writes the offline digest in lower-case hexadecimal.
            parametros += dia + "|" + dados.vNF + "|" + TextoParaHex(dados.digestValue, true) + "|";
        }
        parametros += IdentificadorV2(idToken);
        // The hash covers the text from the key to the identifier, without "p=" or the base
        // address. Since "p=" is appended directly, `urlBase` has to bring its own question mark.
        return urlBase + "p=" + parametros + "|" + HashQRCode(parametros, csc);
    }

    // The hash is taken over this exact text, so the order and spelling of the parameters are part
    // of the result. Here the identifier stays as given, leading zeros included.
    std::string consulta = "chNFe=" + chave + "&nVersao=" + dados.versaoQRCode + "&tpAmb=" + dados.tpAmb;
    if (!dados.documentoConsumidor.empty()) consulta += "&cDest=" + dados.documentoConsumidor;
    consulta += "&dhEmi=" + TextoParaHex(dados.dhEmi) + "&vNF=" + dados.vNF + "&vICMS=" + dados.vICMS +
                "&digVal=" + TextoParaHex(dados.digestValue) + "&cIdToken=" + idToken;
    return urlBase + consulta + "&cHashQRCode=" + HashQRCode(consulta, csc);
}

std::string TQRCodeNFCe::MontarUrlQRCode(const std::string& xmlAssinado, const std::string& codEmpresa,
                                         int /*numeroNota*/, const std::string& /*serie*/,
                                         const std::string& chaveAcesso, const std::string& idToken,
                                         const std::string& csc, const std::string& urlBase,
                                         foundation::SqlConnection* conexao) {
    (void)codEmpresa;  // the version is a general parameter, not one of the company
    // The XML is read first because this assigns the whole struct; a version set earlier would be
    // lost.
    DadosQRCode dados = LerDadosQRCode(xmlAssinado);
    try {
        dados.versaoQRCode =
            foundation::TParametrosBO::getInstancia(conexao)->getParaDiv("VERSAOQRCODE")->CampoString;
    } catch (const std::exception& e) {
        foundation::ExibirMensagem(std::string("Erro ao processar emissão de DANFE!\r") + e.what(),
                                   foundation::ui::TipoMensagem::Erro, foundation::ui::BotoesMensagem::Ok);
    }
    return MontarUrlQRCode(dados, chaveAcesso, idToken, csc, urlBase);
}

// Hands the XML-based builder to the pdv code as a callback. The callback's signature has no
// connection, so `conexao` takes its default value.
void RegistrarMontarUrlQRCode() {
    foundation::pdv::SetMontarUrlQRCode([](const std::string& xml, const std::string& codEmpresa, int numero,
                                           const std::string& serie, const std::string& chave,
                                           const std::string& idToken, const std::string& csc,
                                           const std::string& urlBase) {
        return TQRCodeNFCe::MontarUrlQRCode(xml, codEmpresa, numero, serie, chave, idToken, csc, urlBase);
    });
}

}  // namespace emission
