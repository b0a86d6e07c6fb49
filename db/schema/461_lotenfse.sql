/* NFS-e batches: the columns the publication of issued service notes
   reads and writes. STATUS 5 and 6 are the batches with a generated NFS-e. */
CREATE TABLE LOTENFSE (
    CODEMPRESA        VARCHAR(10) NOT NULL,
    NUMNF             VARCHAR(10) NOT NULL,
    SERIENF           VARCHAR(3) NOT NULL,
    STATUS            INTEGER,
    NUMERONFSE        VARCHAR(15),
    CODIGOVERIFICACAO VARCHAR(44),
    NFSEGERADA        BLOB SUB_TYPE TEXT,
    CANCELXML         BLOB SUB_TYPE TEXT,
    TIPOAMBIENTE      VARCHAR(1),
    SINCEMISSAO       INTEGER,
    SINCCANCELAMENTO  INTEGER,
    SINCERRO          VARCHAR(100),
    CONSTRAINT PK_LOTENFSE PRIMARY KEY (CODEMPRESA, NUMNF, SERIENF)
);
