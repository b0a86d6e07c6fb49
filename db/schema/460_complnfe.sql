/* NF-e complement: the columns the publication of issued notes reads and
   writes (key, authorised and cancellation XML, publication state). */
CREATE TABLE COMPLNFE (
    CODEMPRESA         VARCHAR(10) NOT NULL,
    NUMNF              VARCHAR(10) NOT NULL,
    SERIE              VARCHAR(3) NOT NULL,
    CHAVEACESSO        VARCHAR(44),
    PROTOCOLO          VARCHAR(20),
    PROTNFEASSINADAXML BLOB SUB_TYPE TEXT,
    CANCELASSINADAXML  BLOB SUB_TYPE TEXT,
    MOTIVOCANC         VARCHAR(255),
    TIPOAMBIENTE       VARCHAR(1),
    SINCEMISSAO        INTEGER,
    SINCCANCELAMENTO   INTEGER,
    SINCERRO           VARCHAR(100),
    CONSTRAINT PK_COMPLNFE PRIMARY KEY (CODEMPRESA, NUMNF, SERIE)
);
