#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/database/property_table.h"

// The general utility functions: the class TFuncoes and the free
// functions of the same unit. Some of them exist in both with the same
// rules; TFuncoesQuorvix (funcoes_quorvix.h) has its own rules for a few
// of the same names. Lengths and positions count characters.
namespace foundation {

class TFuncoes {
public:
    // The last n characters (all when shorter), preceded by blanks up to n.
    static std::string AlinharDireita(const std::string& texto, int n);
    // The first n characters, trimmed, followed by blanks up to n.
    static std::string AlinharEsquerda(const std::string& texto, int n);
    // n blanks ("" for n <= 0).
    static std::string Espacos(int n);
    // Trimmed; when longer than n only its last n characters; then "0" in
    // front up to n characters.
    static std::string ZerosEsquerda(const std::string& texto, int n);
    // Only the characters "0" to "9", in order.
    static std::string SomenteNumeros(const std::string& texto);
    // Whether the tax situation is under tax substitution: with `simples`
    // the CSOSN (a 4-character one without its first character) is one of
    // 201, 202, 203, 500, 900; otherwise the CST (a 3-character one without
    // its first character) is one of 10, 30, 60, 70, 90.
    static bool TemSubstituicaoTributaria(const std::string& csosn, const std::string& cst, bool simples);
    template <class T>
    static T IIf(bool condicao, T a, T b) {
        return condicao ? a : b;
    }
    // a / b; 0 when b is 0.
    static double Dividir(double a, double b);
    // Sets the named published property of the object from the value,
    // converted as the property needs; a null object, a missing or
    // read-only property or a value that does not convert is ignored.
    template <class T>
    static void SetPropriedade(T* objeto, std::string_view nome, const PropertyValue& valor) {
        if (objeto) SetProperty(*objeto, nome, valor);
    }
    // The named property's value (a date-time as a date-time, a boolean as
    // a boolean); NULL for a null object or a missing property.
    template <class T>
    static PropertyValue GetPropriedade(const T* objeto, std::string_view nome) {
        return objeto ? GetProperty(*objeto, nome) : PropertyValue();
    }
    // The machine's name, at most 15 characters (without any domain part).
    static std::string NomeComputador();
    // Whether the part of the address from "@" on (the whole address when
    // it has none) occurs in the list of Microsoft's Brazilian consumer mail
    // domains "@hotmail.com.br @live.com.br @outlook.com.br".
    static bool EmailContaMicrosoft(const std::string& endereco);
    // Whether the host name contains "hotmail" or "outlook".
    static bool ServidorMicrosoft(const std::string& host);
    static bool BitLigado(int64_t valor, int64_t mascara);
    // pasta + "/" + name of every file of the folder (hidden ones too), in
    // name order; with `comSubpastas` also each sub-folder so formed (not
    // its contents). A folder that cannot be read gives an empty list.
    static std::vector<std::string> ListarArquivos(const std::string& pasta, bool comSubpastas);
    // Ends (SIGKILL) every process of the current user, other than this
    // one, whose executable's name or full path equals `nome` ignoring
    // case; a name ending in ".exe" also matches the name without it.
    // Returns whether the last attempt succeeded; false when none matched.
    static bool FinalizarProcessoPorNome(const std::string& nome);
    static void FinalizarProcesso(const std::string& nome);
    // A numeric series: above 909; otherwise: contains one of "A" to "G".
    static bool SerieEspecial(const std::string& serie);
    // Converts an NF-e series between its stored form (the letters "A" to
    // "G" for 91 to 97) and its document form. Never raises.
    static std::string ConverterSerie(const std::string& serie, bool paraLetra, bool reduzir);
    // Whether the random numeric code of an access key is acceptable: its
    // zero-padded text is not a run of one digit or of ascending digits and
    // it differs from the note number.
    static bool ValidarCodigoNumerico(int64_t codigo, int64_t numeroNota, int tamanho);
    // The edit mask of a CPF (fewer than 12 characters) or CNPJ.
    static std::string MascaraCpfCnpj(const std::string& digitos);
};

// Free functions of the same unit; the first ones follow TFuncoes.
std::string ZerosEsquerda(const std::string& texto, int n);
// "0" in front up to n characters; a longer text stays whole.
std::string PreencherZeros(const std::string& texto, int n);
std::string AlinharDireita(const std::string& texto, int n);
std::string AlinharEsquerda(const std::string& texto, int n);
std::string Espacos(int n);
std::string SomenteNumeros(const std::string& texto);
bool TemSubstituicaoTributaria(const std::string& csosn, const std::string& cst, bool simples);
template <class T>
T IIf(bool condicao, T a, T b) {
    return condicao ? a : b;
}

// The last n characters ("" for n <= 0).
std::string Direita(const std::string& texto, int n);
// Check digit modulo 11 of a digit text (weights 2 to 9 from the right):
// 11 - remainder, or "0" for a remainder of 0 or 1. A character other than
// a digit raises foundation::Erro.
std::string DigitoModulo11(const std::string& digitos);
// CPF (11 digits) or, with tipo "J", CNPJ (14 digits), given as digits
// only; anything else, or all digits alike, is invalid.
bool ValidarCpfCnpj(const std::string& numero, const std::string& tipo);
// Whether `parte` occurs in `texto` ("" never does).
bool ContemTexto(const std::string& parte, const std::string& texto);
// Replaces every occurrence of `antigo` by `novo`, and again on the result
// while it still contains `antigo`, so that occurrences formed by a
// replacement are replaced too. When `novo` itself contains `antigo`
// the replacement is made in one pass only (repeating would never end).
std::string SubstituirTexto(const std::string& texto, const std::string& antigo, const std::string& novo);

// The SEFAZ virtual contingency authoriser of a state: "VA", "VR", or ""
// for any other text (SiglaContingenciaVirtualFilial in funcoes_banco.h
// reads the company's state).
std::string SiglaContingenciaVirtualUF(const std::string& uf);

}  // namespace foundation
