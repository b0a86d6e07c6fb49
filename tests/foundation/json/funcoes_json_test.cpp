// ctest-label: publication
#include "foundation/json/funcoes_json.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/util/errors.h"

using foundation::Decimal;
using foundation::TFuncoesJson;
using Json = TFuncoesJson::Json;

namespace {

// Checks how TFuncoesJson writes objects as JSON text and reads them back, with Registro, Item and
// Endereco as sample entities. Each struct offers a static property table that ties its members to
// published names, and writing and reading both go by that table. Some tests fill a Registro,
// write it with ObjetoParaJson and look at the raw text or the reparsed Json; others feed
// handwritten JSON to JsonParaObjeto, JsonParaLista or Analisar and check what changed or was
// refused. Each test builds its own objects, but one switches the numeric locale of the whole
// process and must put it back.
struct Item {
    std::string nome;
    int quantidade = 0;
    static const foundation::PropertyTable& Properties() {
        // Function-local static: the table is built once, on the first call, so the reference
        // handed out stays valid afterwards.
        static const foundation::EntityTable<Item> t("TItem", {
            foundation::Prop<&Item::nome>("nome"),
            foundation::Prop<&Item::quantidade>("quantidade"),
        });
        return t;
    }
};

struct Endereco {
    std::string cidade;
    static const foundation::PropertyTable& Properties() {
        static const foundation::EntityTable<Endereco> t("TEndereco", {foundation::Prop<&Endereco::cidade>("cidade")});
        return t;
    }
};

struct Registro {
    std::string texto;
    int inteiro = 0;
    int64_t grande = 0;
    bool ativo = false;
    double valor = 0;
    // A Decimal here is an integer plus a number of places: {1250, 2} is written as 12.5 and {-5,
    // 2} as -0.05.
    Decimal preco{0, 2};
    foundation::DateTime quando;
    std::string tipo;  // key "type", written through "_type"
    std::vector<std::string> linhas;
    // Null is a normal state: the key is then left out on writing, and reading an "endereco"
    // object creates the Endereco.
    std::unique_ptr<Endereco> endereco;
    std::vector<Item> itens;
    // Registered below with nullptr in the setter's place, which makes it read-only: it is not
    // written, and a value for it in the input is ignored.
    std::string Calculado() const { return "somente leitura"; }
    static const foundation::PropertyTable& Properties() {
        using foundation::Prop;
        // The order of these entries is the order of the keys in the output, which the first test
        // compares; moving an entry breaks it.
        static const foundation::EntityTable<Registro> t("TRegistro", {
            Prop<&Registro::texto>("texto"),
            Prop<&Registro::inteiro>("inteiro"),
            Prop<&Registro::grande>("grande"),
            Prop<&Registro::ativo>("ativo"),
            Prop<&Registro::valor>("valor"),
            Prop<&Registro::preco>("preco"),
            Prop<&Registro::quando>("quando"),
            Prop<&Registro::tipo>("_type"),
            Prop<&Registro::linhas>("linhas"),
            Prop<&Registro::endereco>("endereco"),
            Prop<&Registro::itens>("itens"),
            foundation::PropFn<&Registro::Calculado, nullptr>("calculado"),
        });
        return t;
    }
};

// Going through the parser makes a check independent of spacing, and a malformed output fails at
// once with an exception.
Json Escrito(const Registro& r) { return Json::parse(TFuncoesJson::ObjetoParaJson(r)); }

TEST(FuncoesJson, RegrasDeSaidaPorTipoDePropriedade) {
    Registro r;
    r.texto = "";
    r.inteiro = -7;
    // This is 2^53 + 1, which a double cannot hold: a writer or reader passing through double
    // would give ...992 and fail the check below.
    r.grande = 9007199254740993LL;
    r.ativo = true;
    r.valor = 1.5;
    r.preco = Decimal{1250, 2};
    r.quando = foundation::DateTime::FromParts(2024, 1, 2);
    const std::string texto = TFuncoesJson::ObjetoParaJson(r);
    const Json j = Json::parse(texto);

    // Keys in table order, read-only properties left out, "_" dropped.
    std::vector<std::string> chaves;
    // Works only because Json keeps keys in the order of the text; a sorted object would put
    // "ativo" first. "endereco" is absent from the expected list because its pointer is null.
    for (const auto& [k, v] : j.items()) chaves.push_back(k);
    EXPECT_EQ(chaves, (std::vector<std::string>{"texto", "inteiro", "grande", "ativo", "valor", "preco", "quando",
                                                "type", "linhas", "itens"}));
    // An empty text goes out as null, not as "", and the same holds for the property published as
    // "type".
    EXPECT_TRUE(j["texto"].is_null());
    EXPECT_TRUE(j["type"].is_null());
    EXPECT_EQ(j["inteiro"], -7);
    EXPECT_EQ(j["grande"].get<int64_t>(), 9007199254740993LL);
    EXPECT_EQ(j["ativo"], true);
    EXPECT_EQ(j["valor"], 1.5);
    EXPECT_EQ(j["preco"], 12.5);
    // The date was set above and still goes out as null, so a date does not survive a round trip
    // through this text.
    EXPECT_TRUE(j["quando"].is_null());
    EXPECT_EQ(j["linhas"], Json::array());
    EXPECT_EQ(j["itens"], Json::array());
    // By default there is a blank after the colon; with false as second argument the text is
    // compact, as later tests expect.
    EXPECT_NE(texto.find("\"ativo\": true"), std::string::npos) << texto;
    EXPECT_NE(texto.find("\"valor\": 1.5"), std::string::npos) << texto;
    EXPECT_NE(texto.find("\"texto\": null"), std::string::npos) << texto;
    // The cast picks the overload for pointers. A null object gives an empty text, which is not
    // JSON, so a caller cannot parse the result blindly.
    EXPECT_EQ(TFuncoesJson::ObjetoParaJson(static_cast<const Registro*>(nullptr)), "");
}

// JSON allows only a point as decimal separator, while C library number formatting follows
// LC_NUMERIC and could give 1234,25.
TEST(FuncoesJson, SeparadorDecimalEhPontoQualquerQueSejaOLocal) {
    const char* anterior = std::setlocale(LC_NUMERIC, nullptr);
    // Copied, because the buffer setlocale returns may be overwritten by the next setlocale call.
    const std::string salvo = anterior ? anterior : "C";
    bool trocou = false;
    // setlocale returns null and changes nothing when a locale is not installed, so the loop stops
    // at the first one that works.
    for (const char* nome : {"pt_BR.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8"}) {
        if (std::setlocale(LC_NUMERIC, nome)) {
            trocou = true;
            break;
        }
    }
    Registro r;
    r.valor = 1234.25;
    // -5 with two places is -0.05: the sign and the zero after the point must both be kept.
    r.preco = Decimal{-5, 2};
    const std::string texto = TFuncoesJson::ObjetoParaJson(r, false);
    // Restored before the checks, so failure messages and later tests run in the original locale.
    std::setlocale(LC_NUMERIC, salvo.c_str());
    EXPECT_NE(texto.find("\"valor\":1234.25"), std::string::npos) << texto;
    EXPECT_NE(texto.find("\"preco\":-0.05"), std::string::npos) << texto;
    if (!trocou) GTEST_LOG_(INFO) << "no comma-decimal locale installed; checked in the C locale only";
}

// Each case is checked three ways: as raw text, as parsed Json and after reading into a second
// Registro.
TEST(FuncoesJson, TextosEscapadosComoOJsonExigeEVoltamIguais) {
    struct Caso {
        const char* nome;
        std::string valor;
        const char* escrito;  // how it appears in the text
        std::string lido = "";  // read back ("": the value itself)
    };
    // The control case splits its literal because a hex escape swallows every hex digit after it:
    // "\x01b" would be a single character.
    const std::vector<Caso> casos = {
        {"aspas", "diz \"sim\"", "diz \\\"sim\\\""},
        {"barra invertida", "C:\\xml\\nota.xml", "C:\\\\xml\\\\nota.xml"},
        {"barra", "a/b", "a/b"},
        // Every line break is published as \n, CR LF included.
        {"CRLF", "linha1\r\nlinha2\r\n", "linha1\\nlinha2\\n", "linha1\nlinha2\n"},
        {"CR alone is no line break", "a\rb", "a\\rb"},
        {"LF", "linha1\nlinha2", "linha1\\nlinha2"},
        {"tabulação", "a\tb", "a\\tb"},
        {"controle", std::string("a\x01" "b"), "a\\u0001b"},
        {"acentos", "Não ação", "Não ação"},
        {"xml assinado", "<x a=\"1\">\\</x>", "<x a=\\\"1\\\">\\\\</x>"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        Registro r;
        r.texto = caso.valor;
        // The second entry shows that a text with breaks stays one element of the list and is not
        // split into several.
        r.linhas = {caso.valor, "outra"};
        const std::string texto = TFuncoesJson::ObjetoParaJson(r, false);
        EXPECT_NE(texto.find(std::string("\"texto\":\"") + caso.escrito + "\""), std::string::npos) << texto;
        const Json j = Json::parse(texto);
        const std::string esperado = caso.lido.empty() ? caso.valor : caso.lido;
        EXPECT_EQ(j["texto"], esperado);
        // List elements keep their breaks as given. In the CRLF case "texto" comes back with \n
        // alone, while this entry still holds \r\n.
        EXPECT_EQ(j["linhas"][0], caso.valor);
        Registro lido;
        TFuncoesJson::JsonParaObjeto(j, Registro::Properties(), &lido);
        EXPECT_EQ(lido.texto, esperado);
        EXPECT_EQ(lido.linhas, r.linhas);
    }
}

TEST(FuncoesJson, TextoInvalidoEmUtf8NaoImpedeASaida) {
    Registro r;
    // The byte 0xFF cannot occur in UTF-8, so a strict JSON writer would raise an error here
    // instead of producing a text.
    r.texto = std::string("a\xff" "b");
    const Json j = Json::parse(TFuncoesJson::ObjetoParaJson(r));
    // The bad byte becomes U+FFFD, which is EF BF BD in UTF-8, and its neighbours stay as they
    // were.
    EXPECT_EQ(j["texto"], "a\xEF\xBF\xBD" "b");
}

TEST(FuncoesJson, ObjetosEListasDeObjetos) {
    Registro r;
    // A null object is left out altogether, unlike an empty text, which keeps its key with null.
    EXPECT_FALSE(Escrito(r).contains("endereco"));
    EXPECT_EQ(TFuncoesJson::ObjetoParaJson(std::vector<std::unique_ptr<Item>>{}), "[]");

    r.endereco = std::make_unique<Endereco>();
    r.endereco->cidade = "Cuiabá";
    // The empty name in the second item shows that the rule of empty text as null also applies
    // inside nested objects.
    r.itens = {{"a", 1}, {"", 2}};
    const Json j = Escrito(r);
    EXPECT_EQ(j["endereco"], (Json{{"cidade", "Cuiabá"}}));
    EXPECT_EQ(j["itens"].dump(), R"([{"nome":"a","quantidade":1},{"nome":null,"quantidade":2}])");

    std::vector<std::unique_ptr<Item>> lista;
    // A list of pointers is written as the objects pointed to, in the same shape as a list held by
    // value.
    lista.push_back(std::make_unique<Item>(Item{"x", 3}));
    EXPECT_EQ(Json::parse(TFuncoesJson::ObjetoParaJson(lista)), Json::parse(R"([{"nome":"x","quantidade":3}])"));
    EXPECT_EQ(Json::parse(TFuncoesJson::ObjetoParaJson(std::vector<std::string>{})), Json::array());
}

TEST(FuncoesJson, CriarInstanciaPreencheOsObjetos) {
    // Unlike a plain Registro, whose endereco starts null, an instance made here already has its
    // nested object, while lists start empty.
    auto r = TFuncoesJson::CriarInstancia<Registro>();
    ASSERT_TRUE(r->endereco);
    EXPECT_TRUE(r->itens.empty());
}

TEST(FuncoesJson, LeituraPorNomeDaPropriedade) {
    Registro r;
    r.texto = "mantido";
    r.inteiro = 5;
    r.ativo = true;
    // "type" fills the property registered as "_type". "desconhecido" matches no property and
    // "calculado" has no setter; both are passed over without an error.
    const Json j = Json::parse(R"({
        "inteiro": 42, "grande": 12345678901, "ativo": false, "valor": 2.75, "preco": 3.5,
        "type": "erro", "linhas": ["um", "dois"], "endereco": {"cidade": "Sinop"},
        "itens": [{"nome": "a", "quantidade": 1}, {"nome": "b"}], "desconhecido": 1, "calculado": "x"
    })");
    TFuncoesJson::JsonParaObjeto(j, Registro::Properties(), &r);
    EXPECT_EQ(r.texto, "mantido");  // absent member: unchanged
    EXPECT_EQ(r.inteiro, 42);
    EXPECT_EQ(r.grande, 12345678901LL);
    EXPECT_FALSE(r.ativo);
    EXPECT_DOUBLE_EQ(r.valor, 2.75);
    // 3.5 must equal 350 with two places, so the number is converted to the decimal exactly.
    EXPECT_EQ(r.preco, (Decimal{350, 2}));
    EXPECT_EQ(r.tipo, "erro");
    EXPECT_EQ(r.linhas, (std::vector<std::string>{"um", "dois"}));
    // The pointer was null before the call, so reading made the object; the assertion guards the
    // dereference below.
    ASSERT_TRUE(r.endereco);
    EXPECT_EQ(r.endereco->cidade, "Sinop");
    ASSERT_EQ(r.itens.size(), 2u);
    EXPECT_EQ(r.itens[1].nome, "b");
    // The second item has no "quantidade", so it keeps the member's initial 0.
    EXPECT_EQ(r.itens[1].quantidade, 0);

    // Read into the same object, so the checks from here on start from the values left above. The
    // number inside quotes is converted.
    TFuncoesJson::JsonParaObjeto(Json::parse(R"({"texto": null, "inteiro": "7"})"), Registro::Properties(), &r);
    EXPECT_EQ(r.texto, "");  // null clears
    EXPECT_EQ(r.inteiro, 7);

    // A text property receiving a list gets its values line by line.
    TFuncoesJson::JsonParaObjeto(Json::parse(R"({"texto": ["a", "b"]})"), Registro::Properties(), &r);
    // Each value is followed by CR LF, the last one included: two values give two breaks.
    EXPECT_EQ(r.texto, "a\r\nb\r\n");
    // A text list whose first value is empty stays empty.
    TFuncoesJson::JsonParaObjeto(Json::parse(R"({"linhas": ["", "b"]})"), Registro::Properties(), &r);
    // The list held "um" and "dois" before: the old lines are cleared and "b" is not taken either.
    EXPECT_TRUE(r.linhas.empty());
}

// A list or an object where a single value is expected is a value the
// property cannot take: it keeps what it had.
TEST(FuncoesJson, ListaOuObjetoAninhadoOndeSeEsperaUmValorMantemAPropriedade) {
    // The mixed lists start with a usable "a" on purpose: a reader assigning element by element
    // would leave the property half changed before meeting the nested value.
    const char* const casos[] = {
        R"({"texto": {"a": 1}})",
        R"({"texto": ["a", ["b"]]})",
        R"({"texto": ["a", {"b": 1}]})",
        R"({"inteiro": {"a": 1}})",
        R"({"ativo": [[true]]})",
        R"({"linhas": ["a", ["b"]]})",
    };
    for (const char* caso : casos) {
        // The starting values differ from the defaults, so a property that was reset shows up as
        // well as one that was overwritten.
        Registro r;
        r.texto = "mantido";
        r.inteiro = 5;
        r.ativo = true;
        r.linhas = {"l"};
        TFuncoesJson::JsonParaObjeto(Json::parse(caso), Registro::Properties(), &r);
        EXPECT_EQ(r.texto, "mantido") << caso;
        EXPECT_EQ(r.inteiro, 5) << caso;
        EXPECT_TRUE(r.ativo) << caso;
        EXPECT_EQ(r.linhas, std::vector<std::string>{"l"}) << caso;
    }
}

// A text from outside is read as JSON up to a depth far beyond any
// record's; deeper is refused with an error, before anything walks it.
TEST(FuncoesJson, AnalisarRecusaProfundidadeAlemDoLimite) {
    // Builds empty arrays inside one another: 2 levels give "[[]]". The text is valid JSON, so
    // depth is the only reason to refuse it.
    const auto aninhado = [](int niveis) { return std::string(niveis, '[') + std::string(niveis, ']'); };
    const int limite = TFuncoesJson::kProfundidadeMaxima;
    // The limit itself is still accepted; one level more, tried next, is not.
    EXPECT_EQ(TFuncoesJson::Analisar(aninhado(limite)).dump(), aninhado(limite));
    try {
        TFuncoesJson::Analisar(aninhado(limite + 1));
        ADD_FAILURE() << "accepted";
    } catch (const foundation::Erro& e) {
        EXPECT_EQ(std::string(e.what()),
                  "JSON aninhado em mais de " + std::to_string(limite) + " níveis.");
    }
    std::string objeto;
    // Objects count as levels just as arrays do. Code that recurses once per level could run out
    // of stack at this depth.
    for (int i = 0; i < 200000; ++i) objeto += R"({"a":)";
    objeto += "1" + std::string(200000, '}');
    EXPECT_THROW(TFuncoesJson::Analisar(objeto), foundation::Erro);
    EXPECT_THROW(TFuncoesJson::Analisar(objeto, false), foundation::Erro);  // too deep, even when not JSON is let pass
    // A text that is not JSON: refused, or let pass as discarded.
    EXPECT_THROW(TFuncoesJson::Analisar("{x"), Json::parse_error);
    // With false the caller gets a discarded value instead of an exception and has to test for it
    // before use.
    EXPECT_TRUE(TFuncoesJson::Analisar("{x", false).is_discarded());
    EXPECT_EQ(TFuncoesJson::Analisar(R"({"a": [1, {"b": null}]})")["a"][1].dump(), R"({"b":null})");
}

// Integers beyond what the property holds are refused (the property keeps
// its value), never wrapped.
TEST(FuncoesJson, InteiroForaDoAlcanceDaPropriedadeEhRecusado) {
    // The fields after json are the values expected once it has been read, whether taken from the
    // input or kept from before.
    struct Caso {
        std::string json;
        int inteiro;
        int64_t grande;
        std::string texto;
        double valor;
    };
    const int i0 = 5;
    const int64_t g0 = 6;
    // The first two rows are the exact limits and must be accepted. The others would wrap if cut
    // to size: 4294967297 is 2^32 + 1 and would become 1 in an int, and 4294967326.0 would become
    // 30. The last row shows that the same large number suits a text, digit by digit, and a
    // double, rounded.
    const Caso casos[] = {
        {R"({"inteiro": 2147483647, "grande": 9223372036854775807})", 2147483647, INT64_MAX, "mantido", 0.5},
        {R"({"inteiro": -2147483648, "grande": -9223372036854775808})", INT32_MIN, INT64_MIN, "mantido", 0.5},
        {R"({"inteiro": 4294967297})", i0, g0, "mantido", 0.5},
        {R"({"inteiro": 2147483648})", i0, g0, "mantido", 0.5},
        {R"({"inteiro": -2147483649})", i0, g0, "mantido", 0.5},
        {R"({"inteiro": 4294967326.0})", i0, g0, "mantido", 0.5},
        {R"({"grande": 18446744073709551615})", i0, g0, "mantido", 0.5},
        {R"({"grande": 9223372036854775808})", i0, g0, "mantido", 0.5},
        {R"({"inteiro": 18446744073709551615})", i0, g0, "mantido", 0.5},
        {R"({"texto": 18446744073709551615, "valor": 18446744073709551615})", i0, g0, "18446744073709551615",
         18446744073709551615.0},
    };
    for (const auto& c : casos) {
        Registro r;
        r.inteiro = i0;
        r.grande = g0;
        r.texto = "mantido";
        r.valor = 0.5;
        // A refused integer raises nothing: the call returns normally, and only the kept value
        // tells that it was not taken.
        TFuncoesJson::JsonParaObjeto(Json::parse(c.json), Registro::Properties(), &r);
        EXPECT_EQ(r.inteiro, c.inteiro) << c.json;
        EXPECT_EQ(r.grande, c.grande) << c.json;
        EXPECT_EQ(r.texto, c.texto) << c.json;
        EXPECT_DOUBLE_EQ(r.valor, c.valor) << c.json;
    }
}

TEST(FuncoesJson, ListaQueNaoEhArrayEhRecusada) {
    Registro r;
    // A list of objects is stricter than a simple property: a value of the wrong kind raises an
    // Erro instead of keeping the old content.
    EXPECT_THROW(TFuncoesJson::JsonParaObjeto(Json::parse(R"({"itens": "x"})"), Registro::Properties(), &r),
                 foundation::Erro);
    EXPECT_THROW(TFuncoesJson::JsonParaLista<Item>(Json::parse("12")), foundation::Erro);
    // A default-constructed Json is null, which counts as an empty list and not as a wrong kind.
    EXPECT_TRUE(TFuncoesJson::JsonParaLista<Item>(Json()).empty());
    auto lista = TFuncoesJson::JsonParaLista<Item>(Json::parse(R"([{"nome": "p"}, {"quantidade": 2}])"));
    ASSERT_EQ(lista.size(), 2u);
    EXPECT_EQ(lista[0]->nome, "p");
    EXPECT_EQ(lista[1]->quantidade, 2);
}

TEST(FuncoesJson, IdaEVoltaPreservaOsValores) {
    Registro r;
    r.texto = "x\\y\"z";
    r.inteiro = 3;
    r.ativo = true;
    // 0.1 has no exact binary form, so the text must carry enough digits to give the same double
    // back.
    r.valor = 0.1;
    r.tipo = "t";
    r.linhas = {"l1"};
    r.endereco = std::make_unique<Endereco>(Endereco{"Sorriso"});
    r.itens = {{"i", 9}};
    Registro lido;
    TFuncoesJson::JsonParaObjeto(Json::parse(TFuncoesJson::ObjetoParaJson(r)), Registro::Properties(), &lido);
    // Registro has no comparison operator, so the two objects are compared by their texts.
    EXPECT_EQ(TFuncoesJson::ObjetoParaJson(lido), TFuncoesJson::ObjetoParaJson(r));
}

}  // namespace
