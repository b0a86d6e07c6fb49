/* Carriers (TRANSPT): the carrier a sale names in NFSAIDC.CODTRANSPT. */

CREATE TABLE TRANSPT (
    CODTRANSPT                 VARCHAR(40) NOT NULL,
    NOME                       VARCHAR(60),
    CGCCPF                     VARCHAR(20),
    INSCEST                    VARCHAR(20),
    ENDERECO                   VARCHAR(60),
    BAIRRO                     VARCHAR(40),
    CODCIDADE                  VARCHAR(10),
    ESTADO                     VARCHAR(2),
    PLACA                      VARCHAR(10),
    CONSTRAINT PK_TRANSPT PRIMARY KEY (CODTRANSPT)
);
