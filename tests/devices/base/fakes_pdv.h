#pragma once
// Stand-ins of the point of sale's context objects, for the tests that
// reach the point-of-sale paths of the device classes.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "devices/base/contexto_pdv.h"
#include "devices/base/mensagem_padrao.h"
#include "devices/base/zyn_imp.h"

namespace testdevices {

// Records what the device code asks of the data module.
class FakeDmPDV : public devices::TDmPDV {
public:
    std::unique_ptr<foundation::pdv::TUsuarioPDV> BuscarUsuario(const std::string&) override { return nullptr; }
    foundation::SqlConnection* Conexao() override { return conexao; }
    void IniciarTransacao() override { chamadas.push_back("IniciarTransacao"); }
    void ConfirmarTransacao() override { chamadas.push_back("ConfirmarTransacao"); }
    void CancelarTransacao() override { chamadas.push_back("CancelarTransacao"); }
    void GravarDemaisDocumentos(const devices::TDemaisDocumentos& d) override {
        if (falharGravacao) throw std::runtime_error("falha ao gravar");
        chamadas.push_back("GravarDemaisDocumentos");
        documentos.push_back(d);
    }
    bool IndicadorEstadoAtivo() override { return indicador; }
    bool CupomExiste(const std::string& numero) override {
        chamadas.push_back("CupomExiste " + numero);
        if (falharCupom) throw std::runtime_error("banco fora do ar");
        return cupomExiste;
    }
    int GravarNumeroNota(const std::string& serie, int numero) override {
        chamadas.push_back("GravarNumeroNota " + serie + " " + std::to_string(numero));
        return 1;
    }
    int GravarNumeroNotaSerieEspecial(const std::string& serie, int numero) override {
        chamadas.push_back("GravarNumeroNotaSerieEspecial " + serie + " " + std::to_string(numero));
        return 2;
    }
    std::string NomeCidade(const std::string& codigo) override { return codigo == "3550308" ? "SAO PAULO" : ""; }
    std::string TurnoAtual() override { return turno; }

    foundation::SqlConnection* conexao = nullptr;
    bool indicador = false, cupomExiste = false, falharCupom = false, falharGravacao = false;
    std::string turno = "1";
    std::vector<std::string> chamadas;
    std::vector<devices::TDemaisDocumentos> documentos;
};

// A device whose managerial report prints or not as the test says.
class FakeDispositivo : public devices::TZynImp {
public:
    bool RelatorioGerencial(const std::vector<std::string>& l, const std::string& t, bool f1, bool f2, bool f3,
                            bool f4, bool f5) override {
        linhas = l;
        texto = t;
        flags = {f1, f2, f3, f4, f5};
        if (falhar) throw std::runtime_error("impressora desligada");
        return imprime;
    }
    std::string NumeroCupom() override { return "000123"; }
    bool imprime = true, falhar = false;
    std::vector<std::string> linhas;
    std::string texto;
    std::vector<bool> flags;
};

// The front end's main window.
class FakeJanela : public devices::TJanelaPDV {
public:
    devices::TRotuloPDV& RotuloFrente() override { return frente; }
    devices::TRotuloPDV& RotuloSombra() override { return sombra; }
    devices::TRotuloPDV& RotuloEspera() override { return espera; }
    devices::TRotuloPDV& RotuloSobreposto() override { return sobreposto; }
    void Repintar(devices::TRotuloPDV& r) override { repintados.push_back(&r); }
    void DefinirIndicadorVisivel(bool v) override { indicadorVisivel = v; }
    void DefinirPainelEsperaVisivel(bool v) override { painelVisivel = v; }
    bool EsperaPermitida() const override { return esperaPermitida; }
    void DefinirEsperaPermitida(bool p) override { esperaPermitida = p; }
    bool Terminando() const override { return terminando; }

    devices::TRotuloPDV frente, sombra, espera{"", 0, 10, 20, 100, 40}, sobreposto;
    std::vector<devices::TRotuloPDV*> repintados;
    bool indicadorVisivel = true, painelVisivel = false, esperaPermitida = true, terminando = false;
};

// Empties the context before and after each test.
struct ContextoVazio {
    ContextoVazio() { devices::LimparContextoPDV(); }
    ~ContextoVazio() { devices::LimparContextoPDV(); }
};

}  // namespace testdevices
