/* Test-only stand-ins of the order, billing, card, receivables and fiscal
   operation tables, with only the columns the payment groups of layout
   3.10 read. Not part of the ERP schema template. */

CREATE TABLE PEDIDOC (
    CODEMPRESA                 VARCHAR(4) NOT NULL,
    TIPOPEDIDO                 VARCHAR(10) NOT NULL,
    CODPEDIDO                  VARCHAR(40) NOT NULL,
    CODCLIENTE                 VARCHAR(20),
    DESCCREDITO                NUMERIC(15,4),
    TIPOPEDIDOIMPORTADO        VARCHAR(10),
    CODPEDIDOIMPORTADO         VARCHAR(40),
    CONSTRAINT PK_PEDIDOC PRIMARY KEY (CODEMPRESA, TIPOPEDIDO, CODPEDIDO)
);

CREATE TABLE ENCEFAT (
    CODEMPRESA                 VARCHAR(4) NOT NULL,
    TIPOPEDIDO                 VARCHAR(10) NOT NULL,
    CODPEDIDO                  VARCHAR(40) NOT NULL,
    CODCLIENTE                 VARCHAR(20),
    VLRRECEBER                 NUMERIC(15,4) DEFAULT 0,
    VLRCHEQUE                  NUMERIC(15,4) DEFAULT 0,
    VLRCHPREDATADO             NUMERIC(15,4) DEFAULT 0,
    VLRCONVENIO                NUMERIC(15,4) DEFAULT 0,
    VLRDINHEIRO                NUMERIC(15,4) DEFAULT 0,
    VLRCARTAO                  NUMERIC(15,4) DEFAULT 0,
    CONVENIO                   VARCHAR(10),
    VLRTROCO                   NUMERIC(15,4) DEFAULT 0,
    CONSTRAINT PK_ENCEFAT PRIMARY KEY (CODEMPRESA, TIPOPEDIDO, CODPEDIDO)
);

CREATE TABLE CARTCON (
    CODIGO                     VARCHAR(10) NOT NULL,
    DESCRICAO                  VARCHAR(60),
    TIPO                       VARCHAR(1),
    TIPOBANDEIRA               VARCHAR(2),
    CODCLIENTE                 VARCHAR(20),
    CARTAODEBITO               VARCHAR(1),
    CARTAOPOS                  VARCHAR(1),
    CONSTRAINT PK_CARTCON PRIMARY KEY (CODIGO)
);

CREATE TABLE CONVENCEFAT (
    CODEMPRESA                 VARCHAR(4) NOT NULL,
    TIPOPEDIDO                 VARCHAR(10) NOT NULL,
    CODPEDIDO                  VARCHAR(40) NOT NULL,
    SEQUENCIA                  INTEGER NOT NULL,
    CONVENIO                   VARCHAR(10),
    VALOR                      NUMERIC(15,4) DEFAULT 0,
    CODAUTORIZACAO             VARCHAR(40),
    CONSTRAINT PK_CONVENCEFAT PRIMARY KEY (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, SEQUENCIA)
);

CREATE TABLE DOCUREC (
    CODEMPRESA                 VARCHAR(4) NOT NULL,
    CODDOCTO                   VARCHAR(40) NOT NULL,
    NUMDOCORIG                 VARCHAR(40),
    CODCLIENTE                 VARCHAR(20),
    CONVENIO                   VARCHAR(10),
    CODAUTORIZACAO             VARCHAR(40),
    VALORDOCTO                 NUMERIC(15,4) DEFAULT 0,
    CONSTRAINT PK_DOCUREC PRIMARY KEY (CODEMPRESA, CODDOCTO)
);

CREATE TABLE CDOPERC (
    CODOPER                    VARCHAR(10) NOT NULL,
    DESCRICAO                  VARCHAR(60),
    GERAREC                    VARCHAR(1),
    TPOPERACAO                 VARCHAR(1),
    NOTACOMPLEMENTOIMPORTACAO  INTEGER,
    CONSTRAINT PK_CDOPERC PRIMARY KEY (CODOPER)
);
