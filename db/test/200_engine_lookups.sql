/* Test-only stand-in for the ERP table of operations that the emission
   engine's small look-ups read, with only the columns those look-ups use.
   Not part of the ERP schema template. The branch, city and NFS-e settings
   tables come from schema/100_filiais.sql and schema/110_paranfce.sql. */

CREATE TABLE CDOPERC (
  CODOPER VARCHAR(10) NOT NULL,
  DESCRICAO VARCHAR(60),
  CONSTRAINT PK_CDOPERC PRIMARY KEY (CODOPER)
);
