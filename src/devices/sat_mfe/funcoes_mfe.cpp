#include "devices/sat_mfe/funcoes_mfe.h"

namespace devices::sat_mfe {

namespace {

struct FuncaoMFE {
    int inicio;
    const char* nome;
    const char* sucesso;
};

const FuncaoMFE kFuncoes[] = {
    {4000, "AtivarMFe", "04000"},
    {5000, "ComunicarCertificadoICPBRASIL", "05000"},
    {6000, "EnviarDadosVenda", "06000"},
    {7000, "CancelarUltimaVenda", "07000"},
    {8000, "ConsultarMFe", "08000"},
    {9000, "TesteFimAFim", "09000"},
    {10000, "ConsultarStatusOperacionalMFE", "10000"},
    {11000, "ConsultarNumeroSessao", "11000"},
    {12000, "ConfigurarInterfaceDeRedeMFE", "12000"},
    {13000, "AssociarAssinatura", "13000"},
    {14000, "AtualizarSoftwareMFe", "14000"},
    {15000, "ExtrairLogs", "15000"},
    {16000, "BloquearMFe", "16000"},
    {17000, "DesbloquearMFe", "17000"},
    {18000, "TrocarCodigoDeAtivacao", "18000"},
};

}  // namespace

bool IndiceFuncaoMFE(int codigo, std::string& nome) {
    nome.clear();
    for (const auto& f : kFuncoes) {
        if (codigo >= f.inicio && codigo <= f.inicio + 99) {
            nome = f.nome;
            return true;
        }
    }
    return false;
}

bool FuncaoMFEIgual(const std::string& nome, const std::string& codigo) {
    for (const auto& f : kFuncoes)
        if (nome == f.nome) return codigo == f.sucesso;
    return false;
}

}  // namespace devices::sat_mfe
