<?xml version="1.0" encoding="UTF-8"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="xml" indent="no"/>
  <xsl:template match="/patients">
    <report count="{count(patient)}">
      <xsl:for-each select="patient">
        <line id="{@id}"><xsl:value-of select="@name"/></line>
      </xsl:for-each>
    </report>
  </xsl:template>
</xsl:stylesheet>
