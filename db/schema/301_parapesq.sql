-- Product search settings: one row for the whole database, and each
-- company's ordered list of PRODUTO columns to try.

CREATE TABLE PARAPESQ (
    CODPROD                              VARCHAR(1),
    DESCRICAO                            VARCHAR(1),
    REFERENCIA                           VARCHAR(1),
    REFERENCIAFABRI                      VARCHAR(1),
    EMBALAGEM                            VARCHAR(1),
    UNIDADE                              VARCHAR(1),
    PRECOVENDA                           VARCHAR(1),
    PRECOCUSTO                           VARCHAR(1),
    PRECOULTENTRADA                      VARCHAR(1),
    ESTOQUE                              VARCHAR(1),
    ESTOQUEBLOQUEADO                     VARCHAR(1),
    ESTOQUEDISPONIVEL                    VARCHAR(1),
    PRINCIPALFORNEC                      VARCHAR(1),
    CHAVE1                               VARCHAR(30),
    CHAVE2                               VARCHAR(30),
    CHAVE3                               VARCHAR(30),
    DESCRICAO2                           VARCHAR(1),
    DESCRICAO3                           VARCHAR(1),
    GRIDREFREP                           VARCHAR(1),
    PADRAOCONSPROD                       VARCHAR(20),
    CODLOCAL                             VARCHAR(1),
    ESTOQUEMINIMO                        VARCHAR(1),
    ESTOQUEFILIAIS                       VARCHAR(1),
    PRECODOLAR                           VARCHAR(1),
    PRECOVENDA2                          VARCHAR(1),
    PRECOVENDA3                          VARCHAR(1),
    PRECOVENDA4                          VARCHAR(1),
    PRECOMEDIO                           VARCHAR(1),
    MOSTRAPRECOULTVENDA                  VARCHAR(1),
    NUMMESESULTVENDA                     INTEGER,
    PERMITEGERENTEVISUALIZARPRECOS       VARCHAR(1),
    EXIBEPRODBLOQDESATIVADO              INTEGER,
    ESTOQUETOTALFILIAIS                  INTEGER
);

CREATE TABLE ORDEMPESQUISAPRODUTO (
    CODEMPRESA                           VARCHAR(4) NOT NULL,
    CODPESQ                              INTEGER NOT NULL,
    ORDEMPESQ                            INTEGER,
    CAMPOPESQUISA                        VARCHAR(31),
    NOMEORDEMPESQUISA                    VARCHAR(40),
    CONSTRAINT PK_ORDEMPESQUISAPRODUTO PRIMARY KEY (CODEMPRESA, CODPESQ)
);
