/* What the items of an NFC-e read besides the products: free descriptions
   typed on an order (PRDNCAD), grids and sub-grids (GRADE, SUBGRADE), order
   items (PEDIDOI), serial numbers (CONTSER), lots and their movements
   (LOTES, LOTEMOVBAIXA, MVLOTES), fuel pumps and their movements (BOMBAS,
   MVABAST) and the software's technical responsible per state. */

ALTER TABLE PRODGRADE ADD DESCGRADECOMPLETA VARCHAR(120);

CREATE TABLE PRDNCAD (
    CODEMPRESA                 VARCHAR(4) NOT NULL,
    TIPOPEDIDO                 VARCHAR(10) NOT NULL,
    CODPEDIDO                  VARCHAR(40) NOT NULL,
    CODPROD                    VARCHAR(20) NOT NULL,
    DESCLIVRE                  VARCHAR(2000),
    CONSTRAINT PK_PRDNCAD PRIMARY KEY (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODPROD)
);

CREATE TABLE GRADE (
    CODGRADE                   VARCHAR(20) NOT NULL,
    DESCRICAO                  VARCHAR(60),
    CONSTRAINT PK_GRADE PRIMARY KEY (CODGRADE)
);

CREATE TABLE SUBGRADE (
    CODSUBGRADE                VARCHAR(10) NOT NULL,
    DESCSUBGRADE               VARCHAR(60),
    CONSTRAINT PK_SUBGRADE PRIMARY KEY (CODSUBGRADE)
);

CREATE TABLE PEDIDOI (
    CODEMPRESA                 VARCHAR(4) NOT NULL,
    TIPOPEDIDO                 VARCHAR(10) NOT NULL,
    CODPEDIDO                  VARCHAR(40) NOT NULL,
    ID_ITEM                    INTEGER NOT NULL,
    CODPROD                    VARCHAR(20),
    CODGRADE                   VARCHAR(20),
    SEQUENCIA                  INTEGER,
    QUANTIDADE                 NUMERIC(15,4),
    NUMSERIE                   VARCHAR(40),
    CONSTRAINT PK_PEDIDOI PRIMARY KEY (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, ID_ITEM)
);

CREATE TABLE CONTSER (
    CODEMPRESA                 VARCHAR(4) NOT NULL,
    TIPOMOV                    VARCHAR(4) NOT NULL,
    DOCUMENTO                  VARCHAR(40) NOT NULL,
    CODPROD                    VARCHAR(20) NOT NULL,
    NUMSERIE                   VARCHAR(40) NOT NULL,
    CONSTRAINT PK_CONTSER PRIMARY KEY (CODEMPRESA, TIPOMOV, DOCUMENTO, CODPROD, NUMSERIE)
);

CREATE TABLE LOTES (
    CODEMPRESA                 VARCHAR(4) NOT NULL,
    CODPROD                    VARCHAR(20) NOT NULL,
    CODLOTE                    VARCHAR(30) NOT NULL,
    DT_FABRICACAO              DATE,
    DT_VALIDADE                DATE,
    CONSTRAINT PK_LOTES PRIMARY KEY (CODEMPRESA, CODPROD, CODLOTE)
);

CREATE TABLE LOTEMOVBAIXA (
    CODEMPRESA                 VARCHAR(4) NOT NULL,
    TIPOMOV                    VARCHAR(4) NOT NULL,
    DOCUMENTO                  VARCHAR(40) NOT NULL,
    CODPROD                    VARCHAR(20) NOT NULL,
    ID_ITEM                    INTEGER,
    CODLOTE                    VARCHAR(30) NOT NULL,
    QUANTIDADE                 NUMERIC(15,4),
    DT_FABRICACAO              DATE,
    DT_VALIDADE                DATE
);
CREATE INDEX IX_LOTEMOVBAIXA ON LOTEMOVBAIXA (CODEMPRESA, TIPOMOV, DOCUMENTO, CODPROD);

CREATE TABLE MVLOTES (
    CODEMPRESA                 VARCHAR(4) NOT NULL,
    TIPOMOV                    VARCHAR(4) NOT NULL,
    DOCUMENTO                  VARCHAR(40) NOT NULL,
    CODPROD                    VARCHAR(20) NOT NULL,
    ID_ITEM                    INTEGER,
    CODLOTE                    VARCHAR(30) NOT NULL,
    QUANTIDADE                 NUMERIC(15,4),
    DT_FABRICACAO              DATE,
    DT_VALIDADE                DATE
);

CREATE TABLE BOMBAS (
    CODBICO                    VARCHAR(10) NOT NULL,
    CODTANQUE                  VARCHAR(10),
    CONSTRAINT PK_BOMBAS PRIMARY KEY (CODBICO)
);

CREATE TABLE MVABAST (
    CODEMPRESA                 VARCHAR(4),
    NUMNF                      VARCHAR(10) NOT NULL,
    SERIE                      VARCHAR(3) NOT NULL,
    CODPROD                    VARCHAR(20) NOT NULL,
    CODGRADE                   VARCHAR(20) DEFAULT '' NOT NULL,
    CODBICO                    VARCHAR(10) NOT NULL,
    ENCERRANTEINICIAL          NUMERIC(15,3),
    ENCERRANTEFINAL            NUMERIC(15,3)
);

CREATE TABLE DADOSRESPONSAVELTECNICO (
    UF                         VARCHAR(2) NOT NULL,
    CNPJ                       VARCHAR(14),
    NOMECONTATO                VARCHAR(100),
    EMAIL                      VARCHAR(100),
    TELEFONE                   VARCHAR(20),
    ENVIARDADOSCSRT            INTEGER DEFAULT 0,
    IDCSRT                     INTEGER,
    CSRT                       VARCHAR(60),
    CONSTRAINT PK_DADOSRESPONSAVELTECNICO PRIMARY KEY (UF)
);
