// ctest-label: database
#include "foundation/database/property_table.h"

#include <gtest/gtest.h>

using namespace foundation;

namespace {

// Checks a table that describes a class's members by name, using two sample types: a flat one, and
// one that holds it through a pointer, a list of values and a list of pointers. Each type builds
// its table in a function-local static and hands out a reference to it. The tests then reach
// members through that table, either by name with SetProperty and GetProperty, or with callbacks
// that take and return untyped pointers. They cover the kinds derived from member types,
// conversion and refusal of values, nulls, defaults and nested objects. Names, order and defaults
// declared in the tables are repeated as expected values in the tests, so the two must change
// together.
struct Item {
    std::string Codigo;
    double Quantidade = 0;
    static const PropertyTable& Properties() {
        static const EntityTable<Item> table("TItem", {Prop<&Item::Codigo>("Codigo"), Prop<&Item::Quantidade>("Quantidade")});
        return table;
    }
};

class Pedido {
public:
    std::string Nome;
    int Numero = 0;
    int64_t Chave = 0;
    double Peso = 0;
    // An unscaled number and its count of decimal places, so {150, 2} is 1.50. The two places
    // given here also decide how a value set by name is rounded.
    Decimal Total{0, 2};
    Decimal Livre;  // no scale of its own
    bool Ativo = false;
    DateTime Emissao;
    std::vector<std::string> Linhas;
    std::unique_ptr<Item> Principal;
    std::vector<Item> Itens;
    std::vector<std::unique_ptr<Item>> Outros;

    // Registered with nullptr in place of a setter, which makes the property readable but not
    // writable.
    int Calculado() const { return Numero * 2; }
    const std::string& Apelido() const { return apelido_; }
    // The brackets show that a write by name went through this setter: "x" reads back as "[x]".
    void SetApelido(const std::string& v) { apelido_ = "[" + v + "]"; }

    static const PropertyTable& Properties() {
        // Built on the first call and shared by every later one. The list order is the order
        // properties() returns, and a registered name may differ in case from its member, as
        // NUMERO does. Default only records a value here: a new object keeps its member
        // initialisers until ApplyDefaults runs.
        static const EntityTable<Pedido> table("TPedido", {
            Prop<&Pedido::Nome>("Nome"),
            Prop<&Pedido::Numero>("NUMERO").Optional().Default(7),
            Prop<&Pedido::Chave>("Chave"),
            Prop<&Pedido::Peso>("Peso"),
            Prop<&Pedido::Total>("Total").Default(Decimal{150, 2}),
            Prop<&Pedido::Livre>("Livre"),
            Prop<&Pedido::Ativo>("Ativo").Default(true),
            Prop<&Pedido::Emissao>("Emissao"),
            Prop<&Pedido::Linhas>("Linhas"),
            Prop<&Pedido::Principal>("Principal"),
            Prop<&Pedido::Itens>("Itens"),
            Prop<&Pedido::Outros>("Outros"),
            PropFn<&Pedido::Calculado, nullptr>("Calculado"),
            PropFn<&Pedido::Apelido, &Pedido::SetApelido>("Apelido"),
        });
        return table;
    }

private:
    std::string apelido_;
};

TEST(PropertyTable, KindsFollowTheMemberTypesInDeclarationOrder) {
    const auto& t = Pedido::Properties();
    std::vector<std::pair<std::string, PropertyKind>> got;
    for (const auto& p : t.properties()) got.emplace_back(p.name, p.kind);
    std::vector<std::pair<std::string, PropertyKind>> want = {
        {"Nome", PropertyKind::Text},          {"NUMERO", PropertyKind::Integer},
        {"Chave", PropertyKind::Int64},        {"Peso", PropertyKind::Float},
        {"Total", PropertyKind::Decimal},      {"Livre", PropertyKind::Decimal},
        {"Ativo", PropertyKind::Boolean},      {"Emissao", PropertyKind::DateTime},
        {"Linhas", PropertyKind::TextList},    {"Principal", PropertyKind::Object},
        {"Itens", PropertyKind::ObjectList},   {"Outros", PropertyKind::ObjectList},
        {"Calculado", PropertyKind::Integer},  {"Apelido", PropertyKind::Text},
    };
    EXPECT_EQ(got, want);
    // Registered as "NUMERO": lookup ignores case. An unknown name gives nullptr, as checked
    // below, so a caller must test the result before using it.
    EXPECT_TRUE(t.Find("numero")->optional);
    EXPECT_FALSE(t.Find("Calculado")->writable());
    EXPECT_EQ(t.Find("nada"), nullptr);
    EXPECT_EQ(t.class_name(), "TPedido");
}

TEST(PropertyTable, SetPropertyConvertsOrRefusesWithoutRaising) {
    struct Case {
        const char* name;
        PropertyValue value;
        bool accepted;
        std::string read_back;  // GetProperty(...).AsString() afterwards
    };
    // Numbers are rounded to the member's places and then range-checked: 12.50 becomes 13 in an
    // integer, while 4294967326, which is 2^32 + 30, is refused. The decimal 42949673030000 with
    // four places is 4294967303, or 2^32 + 7, and is refused too. For the boolean, the integer 2
    // is accepted but reads as False, whereas the text "S" is refused.
    const Case cases[] = {
        {"nome", SqlValue::Text("Pão"), true, "Pão"},
        {"Nome", SqlValue::Integer(12), true, "12"},
        {"Numero", SqlValue::Text(" 42 "), true, "42"},
        {"Numero", SqlValue::Text("quarenta"), false, "0"},
        {"Numero", SqlValue::Dec({1250, 2}), true, "13"},
        {"Chave", SqlValue::Text("35240512345678000190650010000000011000000010"), false, "0"},
        {"Numero", SqlValue::Double(4294967326.0), false, "0"},  // never wrapped to 30
        {"Numero", SqlValue::Dec({42949673030000LL, 4}), false, "0"},
        {"Numero", SqlValue::Integer(4294967297LL), false, "0"},
        {"Numero", SqlValue::Integer(-2147483648LL), true, "-2147483648"},
        {"Numero", SqlValue::Text("2147483648"), false, "0"},
        {"Chave", SqlValue::Integer(5000000000LL), true, "5000000000"},
        {"Chave", SqlValue::Text("18446744073709551615"), false, "0"},
        {"Peso", SqlValue::Text("1.5"), true, "1.5"},
        {"Total", SqlValue::Double(12.345), true, "12.35"},  // the member's two places
        {"Total", SqlValue::Text("abc"), false, "0"},
        {"Livre", SqlValue::Text("1.23456"), true, "1.2346"},  // four places when the member has none
        {"Ativo", SqlValue::Integer(1), true, "True"},
        {"Ativo", SqlValue::Integer(2), true, "False"},
        {"Ativo", SqlValue::Text("S"), false, "False"},
        {"Ativo", SqlValue::Text("true"), true, "True"},
        {"Emissao", SqlValue::Text("05/03/2024 14:30:15"), true, "05/03/2024 14:30:15"},
        {"Emissao", SqlValue::Text("31/02/2024"), false, ""},
        {"Emissao", SqlValue::Integer(45000), true, "15/03/2023"},  // a day number since 30/12/1899
        {"Emissao", SqlValue::Boolean(true), false, ""},
        {"Apelido", SqlValue::Text("x"), true, "[x]"},
        {"Calculado", SqlValue::Integer(5), false, "0"},  // read-only
        {"Principal", SqlValue::Text("x"), false, ""},    // objects are not set from a value
        {"Inexistente", SqlValue::Text("x"), false, ""},
    };
    for (const auto& c : cases) {
        // A new object for each case, so a refused write must read back the member's initial
        // value: Numero gives "0", not the table default 7.
        Pedido p;
        EXPECT_EQ(SetProperty(p, c.name, c.value), c.accepted) << c.name << " " << c.value.AsString();
        EXPECT_EQ(GetProperty(p, c.name).AsString(), c.read_back) << c.name << " " << c.value.AsString();
    }
}

TEST(PropertyTable, GetPropertyKeepsKindsAndNull) {
    Pedido p;
    p.Ativo = true;
    p.Total = {1999, 2};
    p.Linhas = {"a", "b"};
    EXPECT_EQ(GetProperty(p, "Ativo").kind(), SqlValue::Kind::Boolean);
    EXPECT_EQ(GetProperty(p, "Total").AsDecimal(2), (Decimal{1999, 2}));
    EXPECT_TRUE(GetProperty(p, "Emissao").IsNull());  // a null date
    // Every line is followed by CR LF, the last one included. Writing accepts both CR LF and a
    // bare LF, and a last line without a break still counts.
    EXPECT_EQ(GetProperty(p, "Linhas").AsString(), "a\r\nb\r\n");
    EXPECT_TRUE(SetProperty(p, "Linhas", SqlValue::Text("x\r\ny\nz")));
    EXPECT_EQ(p.Linhas, (std::vector<std::string>{"x", "y", "z"}));
    EXPECT_TRUE(SetProperty(p, "Nome", SqlValue()));  // NULL clears
    EXPECT_EQ(p.Nome, "");
}

TEST(PropertyTable, DefaultsAndNestedObjectsThroughTheTable) {
    Pedido p;
    ApplyDefaults(p);
    EXPECT_EQ(p.Numero, 7);
    EXPECT_EQ(p.Total, (Decimal{150, 2}));
    EXPECT_TRUE(p.Ativo);
    // No default is declared for this one, so ApplyDefaults leaves it as it was.
    EXPECT_EQ(p.Nome, "");

    // What a mapper does with objects and lists, knowing nothing of the types.
    const PropertyTable& t = Pedido::Properties();
    const PropertyInfo* principal = t.Find("Principal");
    EXPECT_EQ(principal->object(&p), nullptr);
    // The new object is stored in p.Principal, which owns it; the returned pointer is for filling
    // it in and must not be freed by the caller.
    void* item = principal->create_object(&p);
    EXPECT_TRUE(SetProperty(principal->element_table(), item, "Codigo", SqlValue::Text("789")));
    ASSERT_TRUE(p.Principal);
    EXPECT_EQ(p.Principal->Codigo, "789");

    for (const char* lista : {"Itens", "Outros"}) {
        const PropertyInfo* itens = t.Find(lista);
        for (int i = 0; i < 3; ++i) {
            // Use the pointer before the next append: in the list of values, growth may move the
            // elements and leave earlier pointers dangling. Both kinds of list are driven by the
            // same calls.
            void* novo = itens->append(&p);
            SetProperty(itens->element_table(), novo, "Quantidade", SqlValue::Integer(i + 1));
        }
        ASSERT_EQ(itens->count(&p), 3u);
        EXPECT_EQ(GetProperty(itens->element_table(), itens->item(&p, 2), "Quantidade").AsFloat(), 3.0);
    }
    EXPECT_EQ(p.Itens[1].Quantidade, 2.0);
    EXPECT_EQ(p.Outros[0]->Quantidade, 1.0);

    const PropertyTable& it = Item::Properties();
    // Belongs to no other object, so it must be given back through destroy of the same table.
    void* made = it.create();
    SetProperty(it, made, "Codigo", SqlValue::Text("1"));
    EXPECT_EQ(static_cast<Item*>(made)->Codigo, "1");
    it.destroy(made);
}

}  // namespace
