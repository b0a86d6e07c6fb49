#include "emission/documents/class_msg_erro_nfe.h"

#include <string_view>

#include "emission/documents/texto.h"

namespace emission {

std::string TClassMsgErroNFe::TratarMensagem(const std::string& mensagem, bool semNomeCampo) {
    semNomeCampo_ = semNomeCampo;
    std::string resultado = mensagem + "\r\n";
    std::string copia = mensagem;
    if (MontarDicas(copia)) resultado = copia;
    return resultado;
}

std::string TClassMsgErroNFe::TratarFalhaSchema(const std::string& falha, bool semNomeCampo) {
    // "Erro na linha <l>, coluna <c>: Element '{<ns>}<name>': <reason>\r\n<line of the file>"
    static constexpr std::string_view kInicio = "Erro na linha ";
    static constexpr std::string_view kElemento = ": Element '";
    const std::string primeira = falha.substr(0, falha.find("\r\n"));
    const size_t elemento = primeira.find(kElemento);
    const size_t fimNome = elemento == std::string::npos ? std::string::npos
                                                         : primeira.find("': ", elemento + kElemento.size());
    if (!primeira.starts_with(kInicio) || fimNome == std::string::npos) return TratarMensagem(falha, semNomeCampo);
    std::string nome = primeira.substr(elemento + kElemento.size(), fimNome - elemento - kElemento.size());
    if (const size_t ns = nome.rfind('}'); ns != std::string::npos) nome.erase(0, ns + 1);
    const std::string posicao = primeira.substr(kInicio.size(), elemento - kInicio.size());
    return "O campo " + nome + " da NFC-e não passou na validação do schema (linha " + posicao +
           "): " + primeira.substr(fimNome + 3) + "\r\n";
}

bool TClassMsgErroNFe::MontarDicas(std::string& mensagem) const {
    const std::string t = texto::MaiusculasAnsi(mensagem);
    auto contem = [&t](const char* chave) { return t.find(chave) != std::string::npos; };

    std::string linhas;
    auto linha = [&linhas](const std::string& texto) { linhas += texto + "\r\n"; };

    if (contem("NCM")) {
        linha("- No Cadastro de Produtos, na aba Dados Tributários, a informação de Classificação Fiscal (NCM).");
        linha("- No Cadastro de Classificação Fiscal, a informação do código NCM.");
    }
    if (contem("XBAIRRO")) {
        linha("- No Cadastro de Clientes, na aba Cobrança/Entrega/Nfe, os campos de endereço para NF-e.");
    }
    if (contem("CAMPO ID") && contem("CONCATENACAO")) {
        linha("- O CNPJ da chave de acesso, posição 7 a 20, difere do CNPJ da tag do XML.");
        linha("- Neste caso, o suporte deverá excluir a chave de acesso na tabela de complemento da NF-e.");
    }
    if (contem("IE ")) {
        linha("- No Cadastro de Filiais, o preenchimento da Inscrição Estadual.");
        linha("- No Cadastro de Clientes, o preenchimento da Inscrição Estadual.");
        linha("- No Cadastro da Transportadora, o preenchimento da Inscrição Estadual.");
    }
    if (contem("CNPJ")) {
        linha("- O campo CNPJ deve conter apenas valores numéricos com 14 dígitos.");
    }
    if (contem("INVALID ACCORDING")) {
        linha("- A informação do campo tem caracter inconsistente conforme o padrão da Sefaz.");
        linha("- Por exemplo: para este campo só aceita caracteres númericos.");
    }
    if (contem("PATTERN")) {
        std::string campo;
        if (contem("}XLGR")) campo = " endereço";
        else if (contem("}NRO")) campo = "numero do endereço";
        else if (contem("}XBAIRRO")) campo = "bairro";
        else if (!semNomeCampo_) campo = "campo apresentado após }";
        linha("- Retirar espaço em branco a mais do " + campo + " ( início, meio ou final ).");
        linha("- A informação do campo tem caracter inconsistente conforme o padrão da Sefaz.");
        linha("- Por exemplo: Campo NCM tem que ter 2 ou 8 caracteres.");
    }
    if (contem("}CMUN")) {
        linha("- No Cadastro de Clientes, a informação do código da cidade.");
        linha("- No Cadastro de Cidades, a informação do código do município.");
    }

    if (linhas.empty()) {
        mensagem = t;
        return false;
    }
    mensagem = "Verifique se as seguintes informações estão corretas:\r\n" + linhas + "\r\n";
    return true;
}

}  // namespace emission
