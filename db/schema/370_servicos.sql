/* Services of the municipal service list: the activities of each
   municipality (LISTASERVICOSNFSE) and the activity of a service product in
   a municipality (SERVICO_CODATIVIDADE). The ISSQN group of a note reads the
   service-list item of a service from here. */

CREATE TABLE LISTASERVICOSNFSE (
    CODMUNICIPIO               VARCHAR(7),
    CODIGOATIVIDADE            VARCHAR(20),
    DESCRICAOATIVIDADE         VARCHAR(200),
    CODIGOLISTASERVICO         VARCHAR(10),
    DESCRICAOLISTASERVICO      VARCHAR(200),
    ALIQUOTAISS                NUMERIC(9,4),
    ISENTO                     CHAR(1)
);

CREATE TABLE SERVICO_CODATIVIDADE (
    CODPROD                    VARCHAR(20),
    CODMUNICIPIO               VARCHAR(7),
    CODIGOATIVIDADE            VARCHAR(20),
    CODIGOLISTASERVICO         VARCHAR(10)
);
