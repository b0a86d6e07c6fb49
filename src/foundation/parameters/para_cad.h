/*
 * Keeps one settings row in memory as plain public members, with a static accessor to the property
 * table that goes with the type. A new object has empty text, false booleans and zero numbers,
 * save one integer that starts at 1, so reading it before a load is well defined but yields
 * defaults. The members neither check nor convert what is assigned to them.
 */
#pragma once
#include <cstdint>
#include <string>

#include "foundation/database/property_table.h"
#include "foundation/util/date_time.h"

namespace foundation {

// The registration settings of the whole database (the single row of
// PARACAD). The product lookups read `Codempresaprod`; the rest is loaded
// with the row and kept. The booleans are true when their column holds 1.
// Optional properties are columns of later ERP versions (an older database
// keeps `BuscaCEPBrasilApi` = 1).
struct TParacad {
    // With no constructor, the struct is an aggregate: positional initializers follow declaration
    // order, so a member inserted in the middle shifts the values after it.
    std::string Bloqclidebito;
    std::string Campolivreforn1;
    std::string Campolivreforn2;
    std::string Numord;
    int Anobase = 0;
    std::string Icmsporregiao;
    std::string Campolivreclie1;
    std::string Campolivreclie2;
    std::string Campolivreclie3;
    std::string Campolivreclie4;
    std::string Campolivreprod1;
    std::string Campolivreprod2;
    std::string Campolivreprod3;
    std::string Campolivreprod4;
    std::string Usarcepcorreios;
    std::string Usarlog;
    // A column holding 2 gives false here, whereas an int setting can keep the 2; changing a
    // member from one type to the other changes its meaning.
    bool AuditoriaCancelamento = false;
    std::string Usarrelacaofor;
    std::string Numidenttef;
    std::string Logotipo;
    std::string Usarinterg;
    std::string Usarinteg;
    std::string Codigofeed1;
    std::string Codigofeed2;
    std::string Codclienteemp;
    std::string Ultcodorc;
    std::string Altprecoorc;
    std::string Bloqcliaocadastrar;
    std::string Senhalib;
    std::string Codfornecemp;
    std::string Formapgtochpre;
    std::string Formapgtoreceb;
    std::string Formapgtoconv;
    std::string Substribsaida;
    // Numbers 5 to 10 continue Campolivreclie1 to 4 as separate members, so they cannot be reached
    // by index.
    std::string Campolivreclie5;
    std::string Campolivreclie6;
    std::string Campolivreclie7;
    std::string Campolivreclie8;
    std::string Campolivreclie9;
    std::string Calvpvmediocusto;
    std::string Campolivreclie10;
    // Distinct from Calvpvmediocusto, one letter away: either name compiles, so a slip silently
    // reads the other setting.
    std::string Calcpvmediocusto;
    std::string Liquidardocavistarec;
    std::string Liquidardocavistapagar;
    std::string Abrircombofiliais;
    std::string Configurar;
    std::string Senhacusto;
    int Avisarprodsemestoque = 0;
    double Prazomedioorc = 0;
    double Criteriopreco2 = 0;
    double Criteriopreco3 = 0;
    std::string Pedircontacxaprod;
    std::string Nopdifaliq;
    std::string Campolivrenf1;
    std::string Campolivrenf2;
    std::string Campolivrenf3;
    std::string Campolivrenf4;
    std::string Faltalote;
    std::string Dadosoftalmologicoscli;
    std::string Desabilitadescorc;
    std::string Tipovendapospg;
    std::string Mascaratelefone;
    int Retcustoantnf = 0;
    std::string Bloqcgcinvcli;
    std::string Bloqieinvcli;
    std::string Bloqcgcinvfor;
    std::string Bloqieinvfor;
    std::string Bloqcgcinvtrn;
    std::string Bloqieinvtrn;
    int Decimaisprecocusto = 0;
    std::string Senhaproposta;
    std::string Avisaserie;
    std::string Codmoedadolar;
    std::string Histmedia3meses;
    int Difnfentradaprod = 0;
    // Fractions such as 0.1 are not exact in a double, so compare with a margin rather than ==.
    double Toldifnfentrada = 0;
    std::string Usargenpdv;
    std::string Usardescmaxprod;
    double Isspadrao = 0;
    double Icmspadrao = 0;
    std::string Travaabaixoprecocusto;
    std::string Checatotaisfinalpdv;
    std::string Prazocartao;
    std::string Pesqcadprodmantercontexto;
    std::string Dadosestatisticosipinfent;
    std::string Habilitacamposintegcondpag;
    std::string Senhaparatroca;
    std::string Integrawebretaguarda;
    std::string Mostravaloripi;
    std::string Solicitasenhaalcadaparametros;
    std::string Acessacadusuariosomenteservidor;
    std::string Controlafarmaciapopular;
    std::string Alteraprecocustoinvent;
    std::string Nomerelcomis;
    std::string Configimpressoraporfilial;
    std::string Usarvendedorcliente;
    std::string Conveniofarmacia;
    std::string Campolivrenf5;
    std::string Campolivrenf6;
    std::string Campolivrenf7;
    std::string Campolivrenf8;
    std::string Campolivrenf9;
    // Kept as text, so "01" and "1" are different values; turning it into a number would lose the
    // leading zero.
    std::string Codempresaprod;
    std::string Tributacaoicmsempresa;
    std::string Modeloleitordigital;
    std::string Usafarmpopimp;
    std::string Conveniofarmpopimp;
    std::string Gerareceberemprestimo;
    std::string Alteraprecoetiqueta;
    std::string Gravarreceitas;
    // A double, so making text of it needs explicit formatting: std::to_string turns 12 into
    // "12.000000".
    double Codmedicoemp = 0;
    std::string Obrigalimitecredito;
    int Comissaofornecedor = 0;
    std::string Nomeremetentesmtp;
    std::string Emailremetentesmtp;
    std::string Servidorsmtp;
    // Starts at 0, not at the 25 of MensagemSmtp::porta; copied there before a load, it would
    // replace that default with 0.
    int Portasmtp = 0;
    std::string Requerautentsmtp;
    std::string Usuarioautentsmtp;
    std::string Senhaautentsmtp;
    std::string Assinaturasmtp;
    std::string Filiallocal;
    std::string Senhalibecf;
    std::string Imprimeetiquetavolume;
    std::string Raveetiquetavenda;
    std::string Raveetiquetadevtrans;
    int Acessofiliallocal = 0;
    std::string Cor_pedidofaturado;
    std::string Cor_pedidonaofaturado;
    std::string Pesquisamostrafotoprod;
    int Portacomunicacao = 0;
    std::string Habilitaecommerce;
    std::string Devolucaomanterprecocustomedio;
    std::string Obriga_dados_st_produto;
    int Precoecommerce = 0;
    int Localizaprodutoporempresa = 0;
    int UsaConversaoPrecoEtq = 0;
    int ICMSPFForaUFProdSTEnt = 0;
    bool ExibePrecoCustoUltimasEntradas = false;
    int ClienteUtilizaEnderecoUnico = 0;
    bool BloqueiaAlteracaoCNPJCPFCliente = false;
    int UsaIntegracaoComCatalogoDigital = 0;
    // The initializer is what an older database ends up with, so changing it changes the setting
    // there.
    int BuscaCEPBrasilApi = 1;
    std::string BloqLoginDataSupServ;
    int AtualizaMVGeralInventa = 0;

    // Static, so the table is reached without an instance, and returned by reference, so callers
    // can read it without a copy.
    static const PropertyTable& Properties();
};

}  // namespace foundation
