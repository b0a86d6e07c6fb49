/*
 * Carries one company's PARANFCE row as plain values. TParanfceDao fills it in a single pass with
 * no correction afterwards, so what callers see is either a column's value or the initial value
 * written here. When no row exists the DAO returns null, and these defaults are not handed out in
 * its place.
 */
#pragma once
#include <cstdint>
#include <string>

#include "foundation/database/property_table.h"
#include "foundation/util/date_time.h"

namespace foundation {

// NFC-e settings of one company (row of PARANFCE). Integer flag columns
// read into booleans are true when the column holds 1. Optional properties
// are columns that later ERP versions added; an older database leaves
// their defaults (contingency permitted, item discounts shown).
struct TParanfce {
    std::string Codempresa;
    std::string Diretorioxsd;
    std::string Diretorioxml;
    std::string Tipoambiente;
    std::string Ufws;
    std::string Arquivologomarca;
    int Diasalerta = 0;
    std::string Regimetributario;
    std::string Idtoken;
    std::string Codigotoken;
    std::string Utilizacontingoffline;
    std::string Utilizacertificadoa3;
    std::string Gerarlog;
    int Tempoesperaconting = 0;
    std::string Contingencia;
    int Intervalo = 0;
    std::string Geraralertas;
    int Tempoaposemissao = 0;
    std::string Emailalerta;
    std::string Solicitasenhacontingoffline;
    std::string Portalfiscal;
    std::string Versaolayout;
    std::string Versaoapl;
    std::string Versaocabecxml;
    std::string Versaodadoscabecxml;
    std::string Versaocancxml;
    std::string Versaoenvilotexml;
    std::string Versaoproclotexml;
    std::string Versaoconssitxml;
    std::string Versaoinutxml;
    std::string Versaoprocdistxml;
    std::string Descabateicms;
    std::string Tipotransmissao;
    std::string Imprimirdanfe;
    std::string URLWSZYN;
    std::string URLCONSZYN;
    std::string SINCRONIZANFEZYN;
    // The three DateTime members start as null dates, so check for null before doing date
    // arithmetic with them.
    DateTime Flagmonitor;
    std::string Mensageminteressecontribuinte;
    std::string Solicitarcpfcnpjiniciovenda;
    int GERARGRUPOCOMBUSTIVEL = 0;
    std::string EnderecoAPI;
    int TIMEOUTTRANSMISSAO = 0;
    DateTime VERSION_CONTINGENCIA;
    DateTime CONSUMO_INDEVIDO;
    // Starts at 1, not 0, and is an int, so a stored number other than 0 or 1 is not reduced to
    // true or false.
    int PERMITECONTINGENCIA = 1;
    bool AGRUPARITENSREPETIDOS = false;
    // The only bool here that starts true; a stored 0 turns it off, and a missing column leaves it
    // on.
    bool EXIBEDESCONTOITENS = true;
    bool USAENDENTREGAVENDADOMICILIO = false;
    int ACEITAPAGAMENTOPIX = 0;
    std::string TIPOLANCBANCARIO;
    int IMPRIMECOMPROVANTECARTDIGITAL = 0;
    int NUMEROVIASCARTDIGITAL = 0;
    int INFORMA_PRECO_MANUAL_CHECKOUT = 0;
    std::string CODOPER_PAGTO_ELETRONICO;
    std::string CODAJUSTE_PAGTO_ELETRONICO;
    std::string CODPROD_PAGTO_ELETRONICO;
    int CODBARRVENDINC = 0;

    static const PropertyTable& Properties();
};

}  // namespace foundation
