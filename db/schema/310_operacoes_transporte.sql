-- Carriers (TRANSPT) with the transport record
-- of each note (TRANSPNF) and the vehicles (VEICULOS); purchase invoices
-- (NFENTRC, NFENTRI) with the ST charged outside the invoice
-- (NFENTRIICMSST), and the opening ST inventory (INCIEST), from which the
-- ST already retained on a product is taken.

CREATE TABLE TRANSPT (
    CODTRANSPT                       VARCHAR(40) NOT NULL,
    NOME                             VARCHAR(60),
    CGCCPF                           VARCHAR(20),
    INSCEST                          VARCHAR(40),
    ENDERECO                         VARCHAR(80),
    NUMERO                           VARCHAR(40),
    BAIRRO                           VARCHAR(40),
    CODCIDADE                        VARCHAR(40),
    ESTADO                           VARCHAR(2),
    PLACA                            VARCHAR(10),
    CONSTRAINT PK_TRANSPT PRIMARY KEY (CODTRANSPT)
);

CREATE TABLE TRANSPNF (
    CODEMPRESA                       VARCHAR(4) NOT NULL,
    NUMNF                            VARCHAR(10) NOT NULL,
    SERIE                            VARCHAR(3) NOT NULL,
    QTDVOLUMES                       NUMERIC(15,4),
    RNTC                             VARCHAR(20),
    PESOBRUTO                        NUMERIC(15,4),
    PESOLIQ                          NUMERIC(15,4),
    ESPECIE                          VARCHAR(60),
    MARCAVOLUME                      VARCHAR(60),
    NUMERACAOVOLUME                  VARCHAR(60),
    NUMEROLACRE                      VARCHAR(60),
    PLACA                            VARCHAR(10),
    UFPLACA                          VARCHAR(2),
    CONSTRAINT PK_TRANSPNF PRIMARY KEY (CODEMPRESA, NUMNF, SERIE)
);

CREATE TABLE VEICULOS (
    PLACA                            VARCHAR(10) NOT NULL,
    DESCRICAO                        VARCHAR(60),
    CODCIDADE                        VARCHAR(10),
    RNTC                             VARCHAR(20),
    CONSTRAINT PK_VEICULOS PRIMARY KEY (PLACA)
);

CREATE TABLE NFENTRC (
    CODEMPRESA                       VARCHAR(4) NOT NULL,
    CODFORNEC                        VARCHAR(20) NOT NULL,
    NUMNF                            VARCHAR(10) NOT NULL,
    SERIE                            VARCHAR(3) NOT NULL,
    DT_EMISSAO                       DATE,
    DT_ENTRADA                       DATE,
    CODOPER                          VARCHAR(10),
    TOTALNF                          NUMERIC(15,4),
    CONSTRAINT PK_NFENTRC PRIMARY KEY (CODEMPRESA, CODFORNEC, NUMNF, SERIE)
);

CREATE TABLE NFENTRI (
    CODEMPRESA                       VARCHAR(4) NOT NULL,
    CODFORNEC                        VARCHAR(20) NOT NULL,
    NUMNF                            VARCHAR(10) NOT NULL,
    SERIE                            VARCHAR(3) NOT NULL,
    ID_ITEM                          INTEGER NOT NULL,
    CODPROD                          VARCHAR(20),
    CODGRADE                         VARCHAR(40),
    QUANTIDADE                       NUMERIC(15,4),
    QTDUNIDSAIDA                     NUMERIC(15,6),
    PRECOUNIT                        NUMERIC(15,4),
    VLRICMS                          NUMERIC(15,4),
    BASESTVALOR                      NUMERIC(15,4),
    VALORSUBSTRIB                    NUMERIC(15,4),
    VALORFCPST                       NUMERIC(15,4),
    ALIQFCPUFDEST                    NUMERIC(15,4),
    VLRBASEICMSSTANTERIOR            NUMERIC(15,4),
    VLRICMSSTANTERIOR                NUMERIC(15,4),
    VLRBASEFCPSTANTERIOR             NUMERIC(15,4),
    VLRFCPSTANTERIOR                 NUMERIC(15,4),
    ALIQUOTAFCPSTANTERIOR            NUMERIC(15,4),
    CONSTRAINT PK_NFENTRI PRIMARY KEY (CODEMPRESA, CODFORNEC, NUMNF, SERIE, ID_ITEM)
);

CREATE TABLE NFENTRIICMSST (
    CODEMPRESA                       VARCHAR(4) NOT NULL,
    CODFORNEC                        VARCHAR(20) NOT NULL,
    NUMNF                            VARCHAR(10) NOT NULL,
    CODPROD                          VARCHAR(20) NOT NULL,
    CODGRADE                         VARCHAR(40) NOT NULL,
    ID_ITEM                          INTEGER NOT NULL,
    BASESTFORANF                     NUMERIC(15,4),
    VALORSTFORANF                    NUMERIC(15,4),
    CONSTRAINT PK_NFENTRIICMSST PRIMARY KEY (CODEMPRESA, CODFORNEC, NUMNF, CODPROD, CODGRADE, ID_ITEM)
);

CREATE TABLE INCIEST (
    CODEMPRESA                       VARCHAR(4) NOT NULL,
    CODPROD                          VARCHAR(20) NOT NULL,
    CODGRADE                         VARCHAR(40) NOT NULL,
    DATAINICIO                       DATE NOT NULL,
    QUANTIDADE                       NUMERIC(15,4),
    PRECOMEDIO                       NUMERIC(15,4),
    VLRICMSSTIMPLANTACAO             NUMERIC(15,4),
    VLRICMSOPIMPLANTACAO             NUMERIC(15,4),
    CONSTRAINT PK_INCIEST PRIMARY KEY (CODEMPRESA, CODPROD, CODGRADE, DATAINICIO)
);
