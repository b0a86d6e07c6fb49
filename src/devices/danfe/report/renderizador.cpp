#include "devices/danfe/report/renderizador.h"

#include <qrencode.h>

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QPdfWriter>
#include <QPen>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

#include "devices/danfe/report/codigo_barras.h"
#include "devices/danfe/report/fontes.h"
#include "foundation/util/decimal_format.h"
#include "foundation/util/errors.h"
#include "foundation/util/texto.h"

namespace devices::relatorio {

namespace {

// Device units per millimetre of the PDF (1200 dpi); layout measures with
// fonts of the same pixel size, so measuring and drawing agree.
constexpr int kResolucao = 1200;
constexpr double kPontosPorMm = kResolucao / 25.4;
// Inner space of a memo around its text.
constexpr double kFolgaX = 0.4;
constexpr double kFolgaY = 0.15;

QString TextoQt(const std::string& texto) {
    std::string t = foundation::StringReplace(texto, "\r\n", "\n");
    t = foundation::StringReplace(t, "\r", "\n");
    return QString::fromStdString(t);
}

// The text laid out in lines at a width: words that do not fit on a line
// are broken where they must (long addresses, keys), as receipts print them.
class TextoDiagramado {
public:
    TextoDiagramado(const TObjeto& o, const QFont& fonte, double largura) {
        QTextOption opcao;
        opcao.setWrapMode(o.QuebraPalavras ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::WrapAnywhere);
        switch (o.alinhamentoH) {
            case AlinhamentoH::Esquerda: opcao.setAlignment(Qt::AlignLeft); break;
            case AlinhamentoH::Centro: opcao.setAlignment(Qt::AlignHCenter); break;
            case AlinhamentoH::Direita: opcao.setAlignment(Qt::AlignRight); break;
        }
        const QFontMetricsF fm(fonte);
        QTextOption entrePalavras = opcao;
        entrePalavras.setWrapMode(QTextOption::WordWrap);
        for (const QString& paragrafo : TextoQt(o.Texto).split('\n')) {
            auto layout = std::make_unique<QTextLayout>(paragrafo, fonte);
            // The glyphs shaped for the lines are kept for drawing: without
            // the cache, endLayout lets them go and every draw shapes again.
            layout->setCacheEnabled(true);
            // Between words first; the blanks that centre a title on a wider
            // roll go when its first word does not fit after them. Only a
            // word longer than a line is broken.
            double y = altura_;
            bool cabe = !o.QuebraPalavras || Diagramar(*layout, entrePalavras, largura, fm, y);
            if (!cabe && paragrafo.startsWith(' ')) {
                y = altura_;
                auto semBrancos = std::make_unique<QTextLayout>(paragrafo.trimmed(), fonte);
                semBrancos->setCacheEnabled(true);
                if ((cabe = Diagramar(*semBrancos, entrePalavras, largura, fm, y))) layout = std::move(semBrancos);
            }
            if (!cabe || !o.QuebraPalavras) {
                y = altura_;
                Diagramar(*layout, opcao, largura, fm, y);
            }
            for (int i = 0; i < layout->lineCount(); ++i) {
                const QTextLine linha = layout->lineAt(i);
                esquerda_ = std::min(esquerda_, linha.x());
                direita_ = std::max(direita_, linha.x() + linha.naturalTextWidth());
            }
            altura_ = std::max(y, altura_ + fm.lineSpacing());
            paragrafos_.push_back(std::move(layout));
        }
    }
    double Altura() const { return altura_; }
    // Lays the paragraph out in lines from `y` on; false when a line is
    // wider than `largura` (a word that does not fit any line).
    static bool Diagramar(QTextLayout& layout, const QTextOption& opcao, double largura, const QFontMetricsF& fm,
                          double& y) {
        layout.setTextOption(opcao);
        layout.beginLayout();
        bool cabe = true;
        for (;;) {
            QTextLine linha = layout.createLine();
            if (!linha.isValid()) break;
            linha.setLineWidth(largura);
            linha.setPosition(QPointF(0, y));
            if (linha.naturalTextWidth() > largura + 0.5) cabe = false;
            y += fm.lineSpacing();
        }
        layout.endLayout();
        return cabe;
    }
    // Whether every line drawn at `origem` stays inside `area`.
    bool Cabe(QPointF origem, const QRectF& area) const {
        return origem.y() >= area.top() && origem.y() + altura_ <= area.bottom() &&
               origem.x() + esquerda_ >= area.left() && origem.x() + direita_ <= area.right();
    }
    void Desenhar(QPainter& p, QPointF origem) const {
        for (const auto& l : paragrafos_) l->draw(&p, origem);
    }

private:
    std::vector<std::unique_ptr<QTextLayout>> paragrafos_;
    double altura_ = 0;
    double esquerda_ = 0, direita_ = 0;
};

}  // namespace

// The fonts and laid-out texts of one layout or one page. A QFont made
// once keeps the font engine it found, and a text that repeats (units,
// prices, quantities of the items) is shaped and broken into lines once.
class CacheTextos {
public:
    explicit CacheTextos(double pontosPorMm) : k_(pontosPorMm) {}

    const QFont& Fonte(const relatorio::Fonte& f) {
        std::string chave;
        Acrescentar(chave, f);
        auto [it, nova] = fontes_.try_emplace(std::move(chave));
        if (nova) it->second = FonteQt(f, k_);
        return it->second;
    }

    // The memo's text laid out at `largura` device units.
    const TextoDiagramado& Texto(const TObjeto& o, double largura) {
        std::string chave = o.Texto;
        chave += '\0';
        Acrescentar(chave, o.fonte);
        Acrescentar(chave, largura);
        chave += static_cast<char>(o.alinhamentoH);
        chave += static_cast<char>(o.QuebraPalavras);
        auto [it, novo] = textos_.try_emplace(std::move(chave));
        if (novo) {
            // A word wider than its place (a price in a column narrowed by
            // the margins) is drawn smaller rather than cut, down to a size
            // that still reads; a longer word is broken.
            relatorio::Fonte fonte = o.fonte;
            const double escala = EscalaPalavras(o.Texto, Fonte(fonte), largura);
            if (escala < 1) fonte.pontos *= escala;
            it->second = std::make_unique<TextoDiagramado>(o, Fonte(fonte), largura);
        }
        return *it->second;
    }

private:
    // The factor that brings the widest word of `texto` within `largura`
    // device units; 1 when every word fits or when it would read too small.
    static double EscalaPalavras(const std::string& texto, const QFont& fonte, double largura) {
        constexpr double kMenorEscala = 0.6;
        const QFontMetricsF fm(fonte);
        double maior = 0;
        for (const QString& palavra : TextoQt(texto).split(QRegularExpression("\\s+"), Qt::SkipEmptyParts))
            maior = std::max(maior, fm.horizontalAdvance(palavra));
        if (maior <= largura) return 1;
        const double escala = largura / maior * 0.98;  // the pixel size is rounded
        return escala >= kMenorEscala ? escala : 1;
    }

    template <class T>
    static void Acrescentar(std::string& chave, const T& valor) {
        chave.append(reinterpret_cast<const char*>(&valor), sizeof valor);
    }
    static void Acrescentar(std::string& chave, const relatorio::Fonte& f) {
        Acrescentar(chave, f.familia);
        Acrescentar(chave, f.pontos);
        Acrescentar(chave, f.negrito);
    }

    double k_;
    std::unordered_map<std::string, QFont> fontes_;
    std::unordered_map<std::string, std::unique_ptr<TextoDiagramado>> textos_;
};

namespace {

// The width in device units that a memo's text is laid out at.
double LarguraTexto(const TObjeto& o, double k) { return std::max(0.1, o.Largura - 2 * kFolgaX) * k; }

// The height in millimetres that the memo's text needs at its width.
double AlturaTexto(const TObjeto& o, CacheTextos& cache) {
    return cache.Texto(o, LarguraTexto(o, kPontosPorMm)).Altura() / kPontosPorMm + 2 * kFolgaY;
}

std::string DuasCasas(const std::string& texto) {
    auto v = foundation::TryStrToFloat(foundation::StringReplace(foundation::Trim(texto), ",", "."));
    if (!v) return texto;
    return foundation::FormatFloat("0.00", *v, foundation::kFormatoBrasil);
}

class Diagramador {
public:
    Diagramador(TRelatorio& r, double alturaMaxima) : r_(r), alturaMaxima_(alturaMaxima) {
        res_.largura = r.LarguraPagina;
        if (r.LarguraUtilProjetada > 0 && r.LarguraUtil() > 0) escala_ = r.LarguraUtil() / r.LarguraUtilProjetada;
        res_.textos = std::make_shared<CacheTextos>(kPontosPorMm);
        NovaPagina();
    }

    RelatorioPreparado Executar() {
        for (TBanda& banda : r_.Bandas) ImprimirBanda(banda);
        FecharPagina();
        return std::move(res_);
    }

private:
    void NovaPagina() {
        res_.paginas.emplace_back();
        y_ = r_.margens.superior;
        vazia_ = true;
    }
    void FecharPagina() { res_.paginas.back().altura = std::max(y_ + r_.margens.inferior, 1.0); }

    // Each [Field] substituted on its own, numbers shown with the picture.
    std::string SubstituirFormatado(const std::string& texto, const std::string& formato, const std::string& dataSet,
                                    size_t linha) const {
        std::string saida;
        size_t i = 0;
        while (i < texto.size()) {
            const size_t abre = texto.find('[', i);
            const size_t fecha = abre == std::string::npos ? abre : texto.find(']', abre + 1);
            if (fecha == std::string::npos) break;
            saida.append(texto, i, abre - i);
            const std::string valor = r_.Substituir(texto.substr(abre, fecha - abre + 1), dataSet, linha);
            const auto numero = foundation::TryStrToFloat(foundation::Trim(valor), foundation::kFormatoBrasil);
            saida += numero ? foundation::FormatFloat(formato, *numero, foundation::kFormatoBrasil) : valor;
            i = fecha + 1;
        }
        saida.append(texto, i, std::string::npos);
        return saida;
    }

    void ImprimirBanda(TBanda& banda) {
        if (!banda.Visivel) return;
        if (banda.DataSet.empty()) {
            Colocar(banda, {}, 0);
            return;
        }
        const TDataSet* ds = r_.DataSet(banda.DataSet);
        if (!ds) return;
        for (size_t linha = 0; linha < ds->Quantidade(); ++linha) Colocar(banda, banda.DataSet, linha);
    }

    void Colocar(TBanda& banda, const std::string& dataSet, size_t linha) {
        struct Item {
            TObjeto o;
            double crescimento = 0;
        };
        std::vector<Item> itens;
        for (const TObjeto& original : banda.Objetos) {
            if (!original.Visivel) continue;
            Item item{original};
            TObjeto& o = item.o;
            o.X *= escala_;
            o.Largura *= escala_;
            if (o.Tipo == TipoObjeto::Memo || o.Tipo == TipoObjeto::MarcaDagua || o.Tipo == TipoObjeto::CodigoBarras) {
                o.Texto = o.Formato.empty() ? r_.Substituir(o.Texto, dataSet, linha)
                                            : SubstituirFormatado(o.Texto, o.Formato, dataSet, linha);
                if (o.DuasCasas) o.Texto = DuasCasas(o.Texto);
            }
            if (o.Tipo == TipoObjeto::Memo && o.Cresce) {
                const double necessaria = AlturaTexto(o, *res_.textos);
                if (necessaria > o.Altura) {
                    item.crescimento = necessaria - o.Altura;
                    o.Altura = necessaria;
                }
            }
            itens.push_back(std::move(item));
        }
        // Objects below a grown text move down with it, as far as the
        // lowest text above them pushes (a caption and its value that grow
        // side by side push what follows once, not twice). Objects that
        // start on the same line move together: a value stays on the line
        // of its caption when a caption above it wrapped.
        std::vector<size_t> ordem(itens.size());
        for (size_t i = 0; i < ordem.size(); ++i) ordem[i] = i;
        std::stable_sort(ordem.begin(), ordem.end(), [&](size_t a, size_t b) { return itens[a].o.Y < itens[b].o.Y; });
        std::vector<double> deslocamento(itens.size(), 0.0);
        for (size_t inicio = 0; inicio < ordem.size();) {
            size_t fim = inicio;
            while (fim < ordem.size() && itens[ordem[fim]].o.Y - itens[ordem[inicio]].o.Y < 0.01) ++fim;
            double daLinha = 0;
            for (size_t k = inicio; k < fim; ++k) {
                const size_t i = ordem[k];
                for (size_t g : ordem) {
                    // A grown object pushes what lies under it, and so does
                    // one that moved with its line.
                    if (g == i || (itens[g].crescimento <= 0 && deslocamento[g] <= 0)) continue;
                    const TObjeto& a = itens[g].o;
                    const TObjeto& b = itens[i].o;
                    if (a.Y > b.Y) break;
                    const double baseOriginal = a.Y + a.Altura - itens[g].crescimento;
                    const bool abaixo = b.Y >= baseOriginal - 0.01;
                    const bool sobrepoe = b.X < a.X + a.Largura && a.X < b.X + b.Largura;
                    if (abaixo && sobrepoe) daLinha = std::max(daLinha, deslocamento[g] + itens[g].crescimento);
                }
            }
            for (size_t k = inicio; k < fim; ++k) deslocamento[ordem[k]] = daLinha;
            inicio = fim;
        }
        double altura = banda.Altura;
        for (size_t i = 0; i < itens.size(); ++i) {
            itens[i].o.Y += deslocamento[i];
            if (itens[i].o.Tipo != TipoObjeto::MarcaDagua)
                altura = std::max(altura, itens[i].o.Y + itens[i].o.Altura);
        }
        const double limite = alturaMaxima_ - r_.margens.inferior;
        if (!vazia_ && y_ + altura > limite) {
            FecharPagina();
            NovaPagina();
        }
        for (Item& item : itens) {
            item.o.X += r_.margens.esquerda;
            item.o.Y += y_;
            res_.paginas.back().objetos.push_back({std::move(item.o)});
        }
        y_ += altura;
        vazia_ = false;
        res_.bandasImpressas.push_back(banda.Nome);

        for (TBanda& filha : banda.Filhas) {
            if (!filha.Visivel) continue;
            if (filha.Condicao && !filha.Condicao(r_, linha)) continue;
            Colocar(filha, dataSet, linha);
        }
    }

    TRelatorio& r_;
    double alturaMaxima_;
    RelatorioPreparado res_;
    double y_ = 0;
    bool vazia_ = true;
    double escala_ = 1;  // printable width now over the one the layout was built for
};

QRectF Retangulo(const TObjeto& o, double k) { return QRectF(o.X * k, o.Y * k, o.Largura * k, o.Altura * k); }

QColor Cor(unsigned rgb) { return QColor((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff); }

void PintarMemo(QPainter& p, const TObjeto& o, double k, CacheTextos& cache) {
    if (o.Texto.empty()) return;
    const QRectF r = Retangulo(o, k);
    const QRectF interno = r.adjusted(kFolgaX * k, kFolgaY * k, -kFolgaX * k, -kFolgaY * k);
    const TextoDiagramado& texto = cache.Texto(o, LarguraTexto(o, k));
    double y = interno.top();
    if (o.alinhamentoV == AlinhamentoV::Centro) y += (interno.height() - texto.Altura()) / 2;
    if (o.alinhamentoV == AlinhamentoV::Base) y += interno.height() - texto.Altura();
    const QPointF origem(interno.left(), std::max(y, r.top()));
    const QColor cor = Cor(o.fonte.cor);
    // Only a text that passes its place's edges is clipped: one that fits
    // draws the same without it, and the PDF stays free of a clipping path
    // and a saved state per memo.
    if (o.Cresce || texto.Cabe(origem, r)) {
        if (p.pen() != QPen(cor)) p.setPen(cor);
        texto.Desenhar(p, origem);
        return;
    }
    p.save();
    p.setClipRect(r);
    p.setPen(cor);
    texto.Desenhar(p, origem);
    p.restore();
}

void PintarMarcaDagua(QPainter& p, const TObjeto& o, double k) {
    if (o.Texto.empty()) return;
    const QRectF r = Retangulo(o, k);
    p.save();
    p.translate(r.center());
    p.rotate(-o.Angulo);
    p.setFont(FonteQt(o.fonte, k));
    p.setPen(Cor(o.fonte.cor));
    const double lado = std::hypot(r.width(), r.height());
    p.drawText(QRectF(-lado / 2, -lado / 2, lado, lado), Qt::AlignCenter, TextoQt(o.Texto));
    p.restore();
}

void PintarFigura(QPainter& p, const TObjeto& o, double k) {
    if (o.Imagem.empty()) return;
    const QImage img = QImage::fromData(reinterpret_cast<const uchar*>(o.Imagem.data()),
                                        static_cast<int>(o.Imagem.size()));
    if (img.isNull()) return;
    const QRectF r = Retangulo(o, k);
    QSizeF tam = QSizeF(img.size()).scaled(r.size(), Qt::KeepAspectRatio);
    QRectF alvo(QPointF(0, 0), tam);
    alvo.moveCenter(r.center());
    p.drawImage(alvo, img);
}

void PintarQRCode(QPainter& p, const TObjeto& o, double k) {
    if (o.TextoQR.empty()) return;
    std::unique_ptr<QRcode, decltype(&QRcode_free)> qr(
        QRcode_encodeString(o.TextoQR.c_str(), 0, QR_ECLEVEL_L, QR_MODE_8, 1), &QRcode_free);
    if (!qr) return;
    const QRectF r = Retangulo(o, k);
    const int n = qr->width;
    // The symbol keeps a quiet zone of four modules inside its place, so
    // neither a caption nor the paper's edge or a cut comes closer.
    constexpr int margem = 4;
    const double modulo = std::min(r.width(), r.height()) / (n + 2 * margem);
    const double x0 = r.center().x() - modulo * n / 2;
    const double y0 = r.center().y() - modulo * n / 2;
    QPainterPath caminho;
    caminho.setFillRule(Qt::WindingFill);
    for (int linha = 0; linha < n; ++linha) {
        int col = 0;
        while (col < n) {
            if (!(qr->data[linha * n + col] & 1)) {
                ++col;
                continue;
            }
            int fim = col;
            while (fim < n && (qr->data[linha * n + fim] & 1)) ++fim;
            caminho.addRect(QRectF(x0 + col * modulo, y0 + linha * modulo, (fim - col) * modulo, modulo));
            col = fim;
        }
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillPath(caminho, Qt::black);
    p.restore();
}

// The bars fill the object's height; the width holds the symbol and a
// quiet zone of ten modules on each side, which readers need.
void PintarCodigoBarras(QPainter& p, const TObjeto& o, double k) {
    const std::vector<int> larguras = Code128C(o.Texto);
    if (larguras.empty()) return;
    constexpr int kZonaMuda = 10;
    int modulos = 2 * kZonaMuda;
    for (int l : larguras) modulos += l;
    const QRectF r = Retangulo(o, k);
    const double modulo = r.width() / modulos;
    QPainterPath caminho;
    double x = r.left() + kZonaMuda * modulo;
    for (size_t i = 0; i < larguras.size(); ++i) {
        if (i % 2 == 0) caminho.addRect(QRectF(x, r.top(), larguras[i] * modulo, r.height()));
        x += larguras[i] * modulo;
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillPath(caminho, Qt::black);
    p.restore();
}

}  // namespace

RelatorioPreparado Preparar(TRelatorio& relatorio, double alturaMaximaPagina) {
    GarantirAplicacaoGrafica();
    if (relatorio.LarguraUtilProjetada <= 0) relatorio.LarguraUtilProjetada = relatorio.LarguraUtil();
    if (relatorio.ScriptInicial) relatorio.ScriptInicial(relatorio);
    if (relatorio.AlturaPagina <= 0) return Diagramador(relatorio, alturaMaximaPagina).Executar();
    // Pages of a fixed length: what does not fit goes on to the next page;
    // a band taller than a page makes its page longer, never cut.
    RelatorioPreparado preparado = Diagramador(relatorio, relatorio.AlturaPagina).Executar();
    for (PaginaPreparada& pagina : preparado.paginas)
        pagina.altura = std::max(pagina.altura, relatorio.AlturaPagina);
    return preparado;
}

namespace {

void Pintar(QPainter& p, const PaginaPreparada& pagina, double k, CacheTextos& textos) {
    for (const ObjetoPosicionado& item : pagina.objetos) {
        const TObjeto& o = item.objeto;
        switch (o.Tipo) {
            case TipoObjeto::Memo: PintarMemo(p, o, k, textos); break;
            case TipoObjeto::MarcaDagua: PintarMarcaDagua(p, o, k); break;
            case TipoObjeto::Linha:
                p.fillRect(QRectF(o.X * k, o.Y * k, o.Largura * k, std::max(o.Espessura, 0.05) * k), Qt::black);
                break;
            case TipoObjeto::Figura: PintarFigura(p, o, k); break;
            case TipoObjeto::QRCode: PintarQRCode(p, o, k); break;
            case TipoObjeto::CodigoBarras: PintarCodigoBarras(p, o, k); break;
        }
    }
}

}  // namespace

void PintarPagina(QPainter& p, const PaginaPreparada& pagina, double k) {
    CacheTextos textos(k);
    Pintar(p, pagina, k, textos);
}

namespace {

QString Xml(const std::string& s) { return QString::fromStdString(s).toHtmlEscaped(); }

// Author and subject go into the document's XMP metadata, the place the
// PDF writer offers for them.
QByteArray MetadadosXmp(const MetadadosPdf& m) {
    const QString xmp =
        "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>"
        "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
        "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/' "
        "xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmlns:pdf='http://ns.adobe.com/pdf/1.3/'>"
        "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>" + Xml(m.titulo) + "</rdf:li></rdf:Alt></dc:title>"
        "<dc:creator><rdf:Seq><rdf:li>" + Xml(m.autor) + "</rdf:li></rdf:Seq></dc:creator>"
        "<dc:description><rdf:Alt><rdf:li xml:lang='x-default'>" + Xml(m.assunto) +
        "</rdf:li></rdf:Alt></dc:description>"
        "<xmp:CreatorTool>" + Xml(m.criador) + "</xmp:CreatorTool>"
        "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end='w'?>";
    return xmp.toUtf8();
}

QPageSize TamanhoPagina(double largura, double altura) {
    return QPageSize(QSizeF(largura, altura), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

}  // namespace

void ExportarPdf(const RelatorioPreparado& preparado, const std::string& arquivo, const MetadadosPdf& metadados) {
    GarantirAplicacaoGrafica();
    QPdfWriter writer(QString::fromStdString(arquivo));
    writer.setResolution(kResolucao);
    writer.setTitle(QString::fromStdString(metadados.titulo));
    writer.setCreator(QString::fromStdString(metadados.criador));
    writer.setDocumentXmpMetadata(MetadadosXmp(metadados));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    const auto& paginas = preparado.paginas;
    writer.setPageSize(TamanhoPagina(preparado.largura, paginas.empty() ? 1.0 : paginas.front().altura));
    const auto textos = preparado.textos ? preparado.textos : std::make_shared<CacheTextos>(kPontosPorMm);
    QPainter painter;
    if (!painter.begin(&writer)) throw foundation::Erro("Não foi possível criar o arquivo " + arquivo + ".");
    for (size_t i = 0; i < paginas.size(); ++i) {
        if (i > 0) {
            writer.setPageSize(TamanhoPagina(preparado.largura, paginas[i].altura));
            writer.newPage();
        }
        Pintar(painter, paginas[i], kPontosPorMm, *textos);
    }
    if (!painter.end()) throw foundation::Erro("Não foi possível criar o arquivo " + arquivo + ".");
}

void GarantirAplicacaoGrafica() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    if (QCoreApplication::instance())
        throw foundation::Erro("Os relatórios precisam de uma aplicação gráfica (QGuiApplication).");
    // A process without a GUI (a test, a benchmark) gets an off-screen one
    // that lives until the process ends.
    static int argc = 3;
    static char nome[] = "nfce", opcao[] = "-platform", plataforma[] = "offscreen";
    static char* argv[] = {nome, opcao, plataforma, nullptr};
    static QGuiApplication* aplicacao = new QGuiApplication(argc, argv);
    (void)aplicacao;
}

}  // namespace devices::relatorio
