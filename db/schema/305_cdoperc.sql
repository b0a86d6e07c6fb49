/* Fiscal operations (CDOPERC): the columns the emission engine reads. */

CREATE TABLE CDOPERC (
    CODOPER                    VARCHAR(10) NOT NULL,
    DESCRICAO                  VARCHAR(60),
    GERAREC                    VARCHAR(1),
    TPOPERACAO                 VARCHAR(1),
    NOTACOMPLEMENTOIMPORTACAO  INTEGER,
    USAFORMADEPAGAMENTO        VARCHAR(1),
    ICMSBASEREDUZIDA           VARCHAR(1),
    DEVVENDA                   VARCHAR(1),
    DEVCMP                     VARCHAR(1),
    CFOPESTADUAL               VARCHAR(10),
    CFOPINTERESTADUAL          VARCHAR(10),
    CONSTRAINT PK_CDOPERC PRIMARY KEY (CODOPER)
);
