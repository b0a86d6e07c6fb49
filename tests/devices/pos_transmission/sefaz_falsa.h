#pragma once
// A scripted emission engine for the transmission window's tests: the
// signer answers at once or only once it is stopped, every call is written
// to a journal (safe from any thread), and the window's label is recorded
// together with the thread that set it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "devices/nfce/enviar_nfce.h"
#include "foundation/database/sql_connection.h"
#include "foundation/pdv/enviar_nfce.h"

namespace testpos {

// How the signer behaves for one verb.
enum class Assinador { Rapido, Nunca };

struct Roteiro {
    std::string erroGeracao;
    bool bloqueada = false;
    bool excesso = false;
    Assinador transmissao = Assinador::Rapido;
    std::string respostaTransmissao;  // what the transmission gives (after the signer was stopped, for Nunca)
    Assinador consulta = Assinador::Rapido;
    std::string statusConsulta;        // cStat of the consultation
    int consultaDepoisDeParadaMs = 0;  // the consultation goes on this long after its signer was stopped
    // After its signer was stopped the consultation holds its last write
    // until the switch to contingency has begun, or until the window stops
    // the signer once more (which it does while it waits for the worker).
    bool consultaSeguraEscrita = false;
    std::string contingencia = "CONTINGENCIA";
    int tempoLimite = 10;
};

inline const std::string kChave = "23240112345678000195650010000001239123456789";

class SefazFalsa {
public:
    explicit SefazFalsa(Roteiro roteiro) : roteiro_(std::move(roteiro)) {}

    // Runs on every worker's connection before its work (a query in the
    // database tests); may return a tag that goes into the journal.
    std::function<std::string(foundation::SqlConnection&)> usarConexao;
    // The connection each worker gets.
    std::function<std::unique_ptr<foundation::SqlConnection>(const std::string&)> criarConexao = [](const std::string&) {
        return std::make_unique<foundation::SqlConnection>(foundation::ConnectionParams{});
    };
    std::function<bool(foundation::SqlConnection&)> conectada = [](foundation::SqlConnection&) { return true; };
    std::chrono::milliseconds passo{2};

    devices::MotorEnviarNFCE Motor() {
        devices::MotorEnviarNFCE m;
        m.GerarXML = [this](foundation::SqlConnection&, const std::string& numero, const std::string& serie,
                            emission::TConfigECF&, emission::NotasLote& notas, std::string& erro) {
            Anotar("gerar " + numero + "/" + serie);
            notas.numeros.push_back(numero);
            notas.series.push_back(serie);
            notas.chaves.push_back(kChave);
            erro = roteiro_.erroGeracao;
        };
        m.Transmitir = [this](foundation::SqlConnection& c, const std::string& codEmpresa, const emission::NotasLote&,
                              const emission::TConfigECF&) {
            Anotar("transmitir-inicio " + codEmpresa + Tag(c));
            // The engine's answer-file wait shows its progress from here.
            if (auto janela = foundation::pdv::FEnviarNFCE()) janela->AtualizarMensagem("Aguardando Retorno SEFAZ. (30)");
            if (roteiro_.transmissao == Assinador::Nunca) EsperarParada();
            Anotar("transmitir-fim");
            return roteiro_.respostaTransmissao;
        };
        m.ConsultarSituacao = [this](foundation::SqlConnection& c, const std::string& chave,
                                     emission::RetornoConsultaSituacao& retorno, const std::string&,
                                     const emission::TConfigECF&) {
            Anotar("consultar-inicio " + chave + Tag(c));
            if (roteiro_.consulta == Assinador::Nunca) {
                EsperarParada();
                if (roteiro_.consultaSeguraEscrita) SegurarAteContingencia();
                std::this_thread::sleep_for(std::chrono::milliseconds(roteiro_.consultaDepoisDeParadaMs));
                if (usarConexao) usarConexao(c);  // still its own, still open
                retorno.cStat = roteiro_.statusConsulta;  // a late answer, if any
                Anotar("consultar-fim");
                return std::string("Arquivo da consulta não foi retornado.");
            }
            retorno.cStat = roteiro_.statusConsulta;
            Anotar("consultar-fim");
            return std::string("Concluído.");
        };
        m.ProcessarRetornoConsulta = [this](foundation::SqlConnection&, const std::string&, const std::string& numero,
                                            const std::string&, const std::string& chave) {
            Anotar("aplicar-consulta " + numero + " " + chave);
        };
        m.HabilitarContingencia = [this](foundation::SqlConnection&, const std::string&, const emission::NotasLote&,
                                         const emission::TConfigECF&) {
            Anotar("contingencia");
            {
                std::lock_guard lock(mutex_);
                contingenciaIniciada_ = true;
            }
            sinal_.notify_all();
            return roteiro_.contingencia;
        };
        m.Cancelar = [this](foundation::SqlConnection&, const std::string&, const std::string& numero,
                            const std::string&, const std::string&, const emission::TConfigECF&) {
            Anotar("cancelar " + numero);
            return roteiro_.respostaTransmissao;
        };
        m.FinalizarAssinador = [this] {
            Anotar("parar-assinador");
            {
                std::lock_guard lock(mutex_);
                ++paradas_;
            }
            sinal_.notify_all();
        };
        m.EmissaoBloqueada = [this](foundation::SqlConnection&, foundation::DateTime& fim) {
            fim = foundation::DateTime::FromParts(2030, 1, 2, 3, 4, 5);
            return roteiro_.bloqueada;
        };
        m.ExcessoRejeicoes = [this](foundation::SqlConnection&, const std::string&, const std::string&) {
            return roteiro_.excesso;
        };
        m.LimparRejeicoes = [this](foundation::SqlConnection&, const std::string& numero, const std::string&) {
            Anotar("limpar-rejeicoes " + numero);
        };
        m.CriarConexao = [this](const std::string& nome) {
            Anotar("conexao " + nome);
            return criarConexao(nome);
        };
        m.Conectada = [this](foundation::SqlConnection& c) { return conectada(c); };
        m.Aguardar = [this] { std::this_thread::sleep_for(passo); };
        m.ParametroInteiro = [](foundation::SqlConnection&, const std::string&) { return 1; };
        return m;
    }

    std::vector<std::string> Eventos() const {
        std::lock_guard lock(mutex_);
        return eventos_;
    }
    bool Houve(const std::string& inicio) const {
        const auto e = Eventos();
        return std::any_of(e.begin(), e.end(), [&](const std::string& x) { return x.rfind(inicio, 0) == 0; });
    }
    // Index of the n-th (0-based) event starting with `inicio`, -1 when none.
    int Posicao(const std::string& inicio, int n = 0) const {
        const auto e = Eventos();
        for (size_t i = 0; i < e.size(); ++i)
            if (e[i].rfind(inicio, 0) == 0 && n-- == 0) return static_cast<int>(i);
        return -1;
    }
    Roteiro& roteiro() { return roteiro_; }

    void Anotar(const std::string& evento) {
        std::lock_guard lock(mutex_);
        eventos_.push_back(evento);
    }

private:
    std::string Tag(foundation::SqlConnection& c) { return usarConexao ? usarConexao(c) : std::string(); }
    void EsperarParada() {
        std::unique_lock lock(mutex_);
        const int antes = paradas_;
        sinal_.wait(lock, [&] { return paradas_ > antes; });
    }

    void SegurarAteContingencia() {
        std::unique_lock lock(mutex_);
        const int antes = paradas_;
        // Bounded, so a window that neither switches nor stops again fails
        // on its order instead of hanging.
        sinal_.wait_for(lock, std::chrono::seconds(30), [&] { return contingenciaIniciada_ || paradas_ > antes; });
    }

    Roteiro roteiro_;
    mutable std::mutex mutex_;
    std::condition_variable sinal_;
    int paradas_ = 0;
    bool contingenciaIniciada_ = false;
    std::vector<std::string> eventos_;
};

// The window as the tests see it: every label text, and whether each was
// set on the main thread.
class VisaoGravada : public devices::VisaoEnviarNFCE {
public:
    bool Visivel() const override { return visivel_; }
    void ExibirModal(std::function<void()> aoExibir) override {
        visivel_ = true;
        ++exibicoes;
        aoExibir();
        visivel_ = false;
    }
    void Fechar() override { visivel_ = false; }
    void DefinirMensagem(const std::string& texto) override {
        if (std::this_thread::get_id() != principal_) foraDaPrincipal = true;
        mensagens.push_back(texto);
    }
    std::string Mensagem() const override { return mensagens.empty() ? std::string() : mensagens.back(); }
    void ProcessarEventos() override {}

    std::vector<std::string> mensagens;
    bool foraDaPrincipal = false;
    int exibicoes = 0;

private:
    bool visivel_ = false;
    std::thread::id principal_ = std::this_thread::get_id();
};

}  // namespace testpos
