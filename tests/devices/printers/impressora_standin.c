/* Stand-in of the receipt-printer makers' libraries for the driver tests.
   Built once per family (BEMATECH, CIS, DARUMA); a build with SEM_SIMBOLO
   leaves one entry point out. Every call appends one line to the file
   named by IMPRESSORA_JOURNAL: the function's name and its arguments,
   texts with bytes outside printable ASCII as \xHH, raw buffers as hex by
   their count. A call returns 1 unless IMPRESSORA_RET_<function> holds
   another number; a text call whose text begins with IMPRESSORA_RECUSA
   returns 0, as a printer that refuses that piece (out of paper). */
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The variable is read at every call, so a test can change an answer while the library stays
   loaded. A value that is not a number gives 0, which is a failure. */
static int resultado(const char* funcao) {
    char nome[128];
    snprintf(nome, sizeof nome, "IMPRESSORA_RET_%s", funcao);
    const char* valor = getenv(nome);
    return valor ? atoi(valor) : 1;
}

/* The text's own answer: 0 when it is the piece the printer refuses.
   Only the families that take text in pieces use it. */
#if (defined(BEMATECH) && !defined(SEM_SIMBOLO)) || defined(CIS)
static int resultado_texto(const char* funcao, const char* t) {
    const char* recusa = getenv("IMPRESSORA_RECUSA");
    /* An empty value counts as unset: comparing zero characters would match, and so refuse, every
       text. The comparison uses the raw bytes received, not their journal form. */
    if (recusa && *recusa && t && strncmp(t, recusa, strlen(recusa)) == 0) return 0;
    return resultado(funcao);
}
#endif

static void anotar(const char* formato, ...) {
    const char* arquivo = getenv("IMPRESSORA_JOURNAL");
    if (!arquivo) return;
    FILE* f = fopen(arquivo, "ab");
    if (!f) return;
    va_list args;
    va_start(args, formato);
    vfprintf(f, formato, args);
    va_end(args);
    fputc('\n', f);
    fclose(f);
}

/* A text argument: printable ASCII as it is, anything else as \xHH. */
static const char* texto(const char* s) {
    /* The buffers take turns because one journal line may need two texts, as
       regAlterarValor_Daruma does; with a single buffer both would show the later one. A result
       lasts until the fourth call after it. */
    static char buffer[4][16384];
    static int vez = 0;
    char* saida = buffer[vez++ % 4];
    size_t n = 0;
    /* A null text gives an empty one. The margin of 5 leaves room for a four-character escape and
       the ending zero, so a longer text is cut between characters. A piece of 2000 bytes needs
       8000 at most and fits. */
    for (; s && *s && n + 5 < sizeof buffer[0]; ++s) {
        /* Unsigned, because a negative char would print as FFFFFFC3 instead of C3. The backslash
           is escaped too, so one in the journal marks an escape. */
        unsigned char c = (unsigned char)*s;
        if (c >= 0x20 && c < 0x7F && c != '\\') saida[n++] = (char)c;
        else n += (size_t)snprintf(saida + n, 5, "\\x%02X", c);
    }
    saida[n] = 0;
    return saida;
}

/* Goes by the count and not by an ending zero, since commands such as 1D F9 20 00 contain one.
   There is one buffer, so a journal line can hold one such result. The DARUMA build does not call
   it, hence the attribute. */
__attribute__((unused)) static const char* hex(const char* bytes, int quantidade) {
    static char saida[8192];
    size_t n = 0;
    for (int i = 0; i < quantidade && n + 3 < sizeof saida; ++i)
        n += (size_t)snprintf(saida + n, 4, "%s%02X", i ? " " : "", (unsigned char)bytes[i]);
    saida[n] = 0;
    return saida;
}

/* Keeps the entry points visible to a lookup by name even when the build hides symbols by default. */
#define EXPORTA __attribute__((visibility("default")))

#ifdef BEMATECH
/* The call is journalled before its answer is worked out, so a refused opening still leaves its
   line. The name passed to resultado must match the function's, as it forms the variable a test
   sets. */
EXPORTA int IniciaPorta(const char* porta) { anotar("IniciaPorta(%s)", texto(porta)); return resultado("IniciaPorta"); }
EXPORTA int FechaPorta(void) { anotar("FechaPorta()"); return resultado("FechaPorta"); }
EXPORTA int ComandoTX(const char* b, int n) { anotar("ComandoTX(%s,%d)", hex(b, n), n); return resultado("ComandoTX"); }
EXPORTA int Le_Status_Gaveta(void) { anotar("Le_Status_Gaveta()"); return resultado("Le_Status_Gaveta"); }
EXPORTA int EsperaImpressao(void) { anotar("EsperaImpressao()"); return resultado("EsperaImpressao"); }
EXPORTA int ConfiguraModeloImpressora(int m) { anotar("ConfiguraModeloImpressora(%d)", m); return resultado("ConfiguraModeloImpressora"); }
EXPORTA int AcionaGuilhotina(int m) { anotar("AcionaGuilhotina(%d)", m); return resultado("AcionaGuilhotina"); }
#ifndef SEM_SIMBOLO
/* The text decides the answer here, so a single piece can be refused while the others pass. With
   SEM_SIMBOLO the function is absent, and looking it up in the library fails. */
EXPORTA int FormataTX(const char* t, int l, int i, int s, int e, int b) {
    anotar("FormataTX(%s,%d,%d,%d,%d,%d)", texto(t), l, i, s, e, b);
    return resultado_texto("FormataTX", t);
}
#endif
EXPORTA int ConfiguraCodigoBarras(int a, int b, int c, int d, int e) {
    anotar("ConfiguraCodigoBarras(%d,%d,%d,%d,%d)", a, b, c, d, e);
    return resultado("ConfiguraCodigoBarras");
}
/* A QR code's answer depends on the function alone; IMPRESSORA_RECUSA does not apply to its text. */
EXPORTA int ImprimeCodigoQRCODE(int a, int b, int c, int d, int e, const char* t) {
    anotar("ImprimeCodigoQRCODE(%d,%d,%d,%d,%d,%s)", a, b, c, d, e, texto(t));
    return resultado("ImprimeCodigoQRCODE");
}
EXPORTA int ImprimeBmpEspecial(const char* f, int x, int y, int a) {
    anotar("ImprimeBmpEspecial(%s,%d,%d,%d)", texto(f), x, y, a);
    return resultado("ImprimeBmpEspecial");
}
#endif

#ifdef CIS
EXPORTA int CIS_ConfiguraTaxaSerial(int t) { anotar("CIS_ConfiguraTaxaSerial(%d)", t); return resultado("CIS_ConfiguraTaxaSerial"); }
EXPORTA int CIS_IniciaPorta(const char* p) { anotar("CIS_IniciaPorta(%s)", texto(p)); return resultado("CIS_IniciaPorta"); }
EXPORTA int CIS_FechaPorta(void) { anotar("CIS_FechaPorta()"); return resultado("CIS_FechaPorta"); }
/* Both CIS text calls follow the refusal by text, each falling back to the answer set under its
   own name. */
EXPORTA int CIS_ImprimeTexto(const char* t) { anotar("CIS_ImprimeTexto(%s)", texto(t)); return resultado_texto("CIS_ImprimeTexto", t); }
EXPORTA int CIS_AcionaGuilhotina(int m) { anotar("CIS_AcionaGuilhotina(%d)", m); return resultado("CIS_AcionaGuilhotina"); }
EXPORTA int CIS_FormataTX(const char* t, int l, int i, int s, int e, int b) {
    anotar("CIS_FormataTX(%s,%d,%d,%d,%d,%d)", texto(t), l, i, s, e, b);
    return resultado_texto("CIS_FormataTX", t);
}
EXPORTA int CIS_ComandoTX(const char* b, int n) { anotar("CIS_ComandoTX(%s,%d)", hex(b, n), n); return resultado("CIS_ComandoTX"); }
EXPORTA int CIS_ConfiguraCodigoBarras(int a, int b, int c, int d, int e) {
    anotar("CIS_ConfiguraCodigoBarras(%d,%d,%d,%d,%d)", a, b, c, d, e);
    return resultado("CIS_ConfiguraCodigoBarras");
}
EXPORTA int CIS_ImprimeCodigoBarrasQRCODE(int a, int b, int c, int d, int e, const char* t) {
    anotar("CIS_ImprimeCodigoBarrasQRCODE(%d,%d,%d,%d,%d,%s)", a, b, c, d, e, texto(t));
    return resultado("CIS_ImprimeCodigoBarrasQRCODE");
}
EXPORTA int CIS_ImprimeBitmap(const char* f) { anotar("CIS_ImprimeBitmap(%s)", texto(f)); return resultado("CIS_ImprimeBitmap"); }
EXPORTA int CIS_AcionaGaveta(void) { anotar("CIS_AcionaGaveta()"); return resultado("CIS_AcionaGaveta"); }
EXPORTA int CIS_ConfigurarGuilhotina(int h, int l) {
    anotar("CIS_ConfigurarGuilhotina(%d,%d)", h, l);
    return resultado("CIS_ConfigurarGuilhotina");
}
#endif

#ifdef DARUMA
EXPORTA int regAlterarValor_Daruma(const char* c, const char* v) {
    anotar("regAlterarValor_Daruma(%s,%s)", texto(c), texto(v));
    return resultado("regAlterarValor_Daruma");
}
EXPORTA int regVelocidade_DUAL_DarumaFramework(int v) {
    anotar("regVelocidade_DUAL_DarumaFramework(%d)", v);
    return resultado("regVelocidade_DUAL_DarumaFramework");
}
EXPORTA int regPortaComunicacao_DUAL_DarumaFramework(const char* p) {
    anotar("regPortaComunicacao_DUAL_DarumaFramework(%s)", texto(p));
    return resultado("regPortaComunicacao_DUAL_DarumaFramework");
}
/* Daruma's text call ignores IMPRESSORA_RECUSA: a set answer holds for all its texts, the cut
   included, since that is sent as text too. */
EXPORTA int iImprimirTexto_DUAL_DarumaFramework(const char* t, int n) {
    anotar("iImprimirTexto_DUAL_DarumaFramework(%s,%d)", texto(t), n);
    return resultado("iImprimirTexto_DUAL_DarumaFramework");
}
EXPORTA int iImprimirBMP_DUAL_DarumaFramework(const char* f) {
    anotar("iImprimirBMP_DUAL_DarumaFramework(%s)", texto(f));
    return resultado("iImprimirBMP_DUAL_DarumaFramework");
}
EXPORTA int iAcionarGaveta_DUAL_DarumaFramework(void) {
    anotar("iAcionarGaveta_DUAL_DarumaFramework()");
    return resultado("iAcionarGaveta_DUAL_DarumaFramework");
}
#endif
