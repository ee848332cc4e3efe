<?xml version="1.0" encoding="UTF-8"?>
<!-- Box score of a single-team game: the game's heading and the team's
     players on one A4 page. -->
<xsl:stylesheet version="1.0"
                xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:fo="http://www.w3.org/1999/XSL/Format">
  <xsl:include href="GameStatsParts.xsl"/>
  <xsl:output method="xml" encoding="UTF-8" indent="yes"/>

  <xsl:template match="/">
    <fo:root>
      <xsl:call-template name="layout"/>
      <xsl:call-template name="team-page">
        <xsl:with-param name="side" select="$team"/>
      </xsl:call-template>
    </fo:root>
  </xsl:template>
</xsl:stylesheet>
