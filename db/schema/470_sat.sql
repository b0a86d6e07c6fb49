/* SAT / MFE fiscal devices of the point of sale: the last CF-e number of
   each device and the log of every device answer that was evaluated. */
CREATE TABLE NUMEROSAT (
    CODEMPRESA  VARCHAR(10) NOT NULL,
    NUMEROSERIE VARCHAR(20) NOT NULL,
    PDV         VARCHAR(4) NOT NULL,
    NUMSAT      INTEGER,
    CONSTRAINT PK_NUMEROSAT PRIMARY KEY (CODEMPRESA, NUMEROSERIE, PDV)
);

CREATE TABLE LOGFUNCOESSAT (
    CODEMPRESA  VARCHAR(10),
    PDV         VARCHAR(4),
    NUMEROSERIE VARCHAR(20),
    NUMSESSAO   VARCHAR(20),
    DATA        DATE,
    NOMEFUNCAO  VARCHAR(60),
    HORA        VARCHAR(12),
    RETORNO_SAT BLOB SUB_TYPE TEXT
);

/* Session numbers of the MFE exchange, one generator per PDV. */
CREATE GENERATOR G_SAT_COD_SESSAO_PDV0001;
