/* Test-only stand-in for the ERP's fiscal operations table, with only the
   columns the emission engine's look-up reads. Not part of the ERP schema
   template. */

CREATE TABLE CDOPERC (
  CODOPER VARCHAR(10) NOT NULL,
  DESCRICAO VARCHAR(60),
  CONSTRAINT PK_CDOPERC PRIMARY KEY (CODOPER)
);
